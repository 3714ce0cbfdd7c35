// The host's channel: the autostart entry (its Exec line's quoting, create, compare,
// remove), the three calls and the front-most decision; and the application's side of
// launch at login over the channel.
#include "host/autostartentry.h"
#include "host/hostchannel.h"
#include "ui/shell/desktop/autostarthelper.h"
#include "ui/shell/desktop/x11window.h"

#include <QFile>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <stdexcept>

namespace parcelo {
namespace {

TEST(AutostartEntry, ExecLineQuotesWhatCouldChangeTheCommand)
{
    struct Case
    {
        QString program;
        QString exec;
    };
    const Case cases[] = {
        {u"/usr/bin/parcelo"_qs, u"/usr/bin/parcelo -startup"_qs},
        {u"/opt/My Apps/parcelo"_qs, u"\"/opt/My Apps/parcelo\" -startup"_qs},
        // Quote, dollar and backtick escaped inside the quotes: no shell can run them.
        {u"/tmp/a\"b$(x)`y`/parcelo"_qs,
            u"\"/tmp/a\\\\\"b\\\\$(x)\\\\`y\\\\`/parcelo\" -startup"_qs},
        // "%" never becomes a field code.
        {u"/home/u/100%f/parcelo"_qs, u"/home/u/100%%f/parcelo -startup"_qs},
        // A backslash is escaped for the quotes, then for the string value.
        {u"/tmp/back\\slash/parcelo"_qs, u"\"/tmp/back\\\\\\\\slash/parcelo\" -startup"_qs},
        {u"/tmp/new\nline/parcelo"_qs, u"\"/tmp/new\\nline/parcelo\" -startup"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktopEntryExec(c.program, {u"-startup"_qs}), c.exec) << c.program.toStdString();
}

TEST(AutostartEntry, IsWrittenComparedAndRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"autostart/parcelo.desktop"_qs);
    const AutostartEntryFile entry(path, u"/opt/My Apps/parcelo"_qs);
    EXPECT_FALSE(entry.isEnabled());
    entry.setEnabled(true);
    EXPECT_TRUE(entry.isEnabled());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/My Apps/parcelo\" -startup\n"));

    // Another copy of the program, or an entry the desktop's settings turned off, is not ours.
    EXPECT_FALSE(AutostartEntryFile(path, u"/usr/bin/parcelo"_qs).isEnabled());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text + "Hidden=true\n");
    file.close();
    EXPECT_FALSE(entry.isEnabled());

    entry.setEnabled(false);
    EXPECT_FALSE(QFile::exists(path));
    entry.setEnabled(false); // nothing to remove: no failure
}

struct Channel
{
    QTemporaryDir dir;
    std::optional<X11Stacking> stacking;
    HostChannel channel {HostChannel::Platform {[this] { return stacking; }, 42,
        AutostartEntryFile(dir.filePath(u"autostart/parcelo.desktop"_qs), u"/usr/bin/parcelo"_qs)}};
};

TEST(HostChannel, AnswersTheThreeCallsAndNothingElse)
{
    Channel c;
    using Kind = PlatformChannel::Reply::Kind;
    auto enabled = [&] { return c.channel.invokeMethod(u"launchAtLoginIsEnabled"_qs); };
    EXPECT_EQ(enabled().kind, Kind::value);
    EXPECT_FALSE(enabled().value.toBool());

    // Arguments that are not a map, or a map without a Boolean "enable", change nothing.
    for (const QVariant &args : {QVariant(), QVariant(QVariantList {true}), QVariant(1),
             QVariant(QVariantMap {{u"enable"_qs, u"yes"_qs}})}) {
        EXPECT_EQ(c.channel.invokeMethod(u"launchAtLoginEnable"_qs, args).kind, Kind::nothing);
        EXPECT_FALSE(enabled().value.toBool());
    }
    EXPECT_EQ(
        c.channel.invokeMethod(u"launchAtLoginEnable"_qs, QVariantMap {{u"enable"_qs, true}}).kind,
        Kind::nothing);
    EXPECT_TRUE(enabled().value.toBool());

    EXPECT_EQ(c.channel.invokeMethod(u"launchAtLoginDisable"_qs).kind, Kind::notImplemented);
    EXPECT_EQ(c.channel.invokeMethod(u"isappwindowontop"_qs).kind, Kind::notImplemented);
    // No window: not on top.
    const auto onTop = c.channel.invokeMethod(u"isAppWindowOnTop"_qs);
    EXPECT_EQ(onTop.kind, Kind::value);
    EXPECT_FALSE(onTop.value.toBool());
}

TEST(FrontMost, TheTopMostNormalWindowOnScreenDecides)
{
    const quint32 ours = 100;
    const quint32 pid = 42;
    auto w = [](quint32 id, quint32 owner, bool normal = true, bool hidden = false) {
        return StackedWindow {id, owner, normal, hidden};
    };
    struct Case
    {
        const char *name;
        QList<StackedWindow> bottomToTop;
        bool onTop;
    };
    const Case cases[] = {
        {"ours on top", {w(7, 9), w(ours, pid)}, true},
        {"another program's window covers ours", {w(ours, pid), w(7, 9)}, false},
        {"a dock or menu in front is skipped", {w(7, 9), w(ours, pid), w(8, 9, false)}, true},
        {"a minimised window in front is skipped", {w(ours, pid), w(7, 9, true, true)}, true},
        {"a dialog of ours in front counts", {w(ours, pid), w(101, pid)}, true},
        {"nothing on screen", {w(8, 9, false)}, false},
        {"empty list", {}, false},
    };
    for (const Case &c : cases) {
        X11Stacking stacking;
        stacking.bottomToTop = c.bottomToTop;
        EXPECT_EQ(isFrontMostInStacking(stacking, ours, pid), c.onTop) << c.name;
    }
    // Without a stacking list the active window decides; without either, no answer.
    X11Stacking activeOnly;
    activeOnly.active = w(ours, pid);
    EXPECT_EQ(isFrontMostInStacking(activeOnly, ours, pid), true);
    activeOnly.active = StackedWindow {};
    EXPECT_EQ(isFrontMostInStacking(activeOnly, ours, pid), false);
    EXPECT_EQ(isFrontMostInStacking(X11Stacking {}, ours, pid), std::nullopt);
}

// A host that records the calls and answers as told.
class ScriptedChannel : public PlatformChannel
{
public:
    QStringList calls;
    Reply state = Reply::of(false);
    bool fail = false;

    Reply invokeMethod(const QString &method, const QVariant &arguments) override
    {
        calls << method
                + (arguments.isValid() ? u" "_qs + arguments.toMap().value(u"enable"_qs).toString()
                                       : QString());
        if (fail)
            throw std::runtime_error("the host is gone");
        return method == u"launchAtLoginIsEnabled"_qs ? state : Reply::none();
    }
};

TEST(AutoStartHelper, ChangesLaunchAtLoginOnlyWhenItDiffers)
{
    {
        ScriptedChannel host;
        host.state = PlatformChannel::Reply::of(true);
        EXPECT_TRUE(AutoStartHelper::setAutostart(&host, true));
        EXPECT_EQ(host.calls, QStringList {u"launchAtLoginIsEnabled"_qs});
    }
    {
        ScriptedChannel host;
        host.state = PlatformChannel::Reply::of(true);
        EXPECT_TRUE(AutoStartHelper::setAutostart(&host, false));
        EXPECT_EQ(host.calls,
            (QStringList {u"launchAtLoginIsEnabled"_qs, u"launchAtLoginEnable false"_qs}));
    }
    {
        // An empty answer counts as off.
        ScriptedChannel host;
        host.state = PlatformChannel::Reply::none();
        EXPECT_TRUE(AutoStartHelper::setAutostart(&host, true));
        EXPECT_EQ(host.calls,
            (QStringList {u"launchAtLoginIsEnabled"_qs, u"launchAtLoginEnable true"_qs}));
    }
    {
        ScriptedChannel host;
        host.fail = true;
        EXPECT_FALSE(AutoStartHelper::setAutostart(&host, true));
        host.fail = false;
        host.state = PlatformChannel::Reply::notImplemented();
        EXPECT_FALSE(AutoStartHelper::setAutostart(&host, true));
    }
    EXPECT_FALSE(AutoStartHelper::setAutostart(nullptr, true));
}

} // namespace
} // namespace parcelo
