/*
 * Opens the Settings dialogs on a real navigator, calls the settings controller as their buttons
 * would, and compares the stored settings with what was entered. The fixture's open() starts a
 * coroutine that waits for the dialog's answer and sets `closed` when the route ends, so a test
 * opens a dialog, acts, waits for `closed` and then reads `answer` and stored(). Settings persist
 * within one test, so later steps build on earlier ones. Two further tests read colours from the
 * live items and compare them with the theme's roles.
 */
#include "tests/ui/support/uitestkit.h"
#include "ui/screens/settings/settingscontroller.h"
#include "ui/screens/settings/settingsrules.h"
#include "ui/shell/theme/theme.h"

#include <QCryptographicHash>
#include <QQmlProperty>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

// Colours are compared as #AARRGGBB text: alpha counts, which the half-opacity check needs, and a
// failed comparison prints readable values.
std::string hex(const QColor &c)
{
    return c.name(QColor::HexArgb).toStdString();
}

// The Settings dialogs on a real navigator over preferences in a folder of their own.
class SettingsDialogsTest : public ::testing::Test
{
protected:
    // The order of these three matters: `h` is built from `prefs`, and `model` refers to an object
    // obtained from `h`. Moving one up would use a member before its construction.
    TestSettings prefs;
    UiHarness h {servicesOf(prefs)};
    SettingsController &model = h.ui().facade<SettingsController>();

    static UiServices servicesOf(TestSettings &prefs)
    {
        UiServices services;
        services.settings = prefs.settings.get();
        services.persistence = prefs.persistence;
        return services;
    }

    const SettingsState &stored() const { return prefs.settings->state(); }

    // Opens a dialog of the screens' module and returns its view; the answer lands in
    // `answer` (nothing: closed without one) once `closed` is set.
    QObject *open(const char *type, QVariantMap properties)
    {
        // Cleared before the new route opens, so that a test with several dialogs cannot mistake
        // the end of the previous one for the end of this one.
        closed = false;
        answer.reset();
        RouteRequest request;
        request.module = QStringLiteral("Parcelo.Screens");
        request.type = QString::fromUtf8(type);
        request.properties = std::move(properties);
        // The fixture goes in as an argument: a coroutine lambda's captures die with it.
        auto wait = [](SettingsDialogsTest *self, RouteRequest request) -> QCoro::Task<> {
            // Suspends here until the route closes. `answer` is assigned before `closed`, so once
            // a test sees `closed` the answer is already in place.
            self->answer = co_await self->h.navigator().open(std::move(request));
            self->closed = true;
        };
        // A QCoro task starts running when called, so the open request has been made by the time
        // the next line looks for the route. The task is kept in the fixture while the dialog is
        // open; tests wait for `closed` before opening another, which replaces it.
        running = wait(this, std::move(request));
        EXPECT_NE(h.topRouteItem(), nullptr);
        const QList<QObject *> views = h.navigator().routeViews();
        // The last view is the one on top, that is the dialog just opened. Without a view the
        // result is null, which the callers that use the dialog assert against first.
        return views.isEmpty() ? nullptr : views.constLast();
    }

    bool closed = false;
    std::optional<QVariant> answer;
    QCoro::Task<> running;
};

TEST_F(SettingsDialogsTest, NetworkDialogStoresEveryFieldAndAnswersThePort)
{
    // Plain names are the texts typed into the fields, those from answeredPort on are the values
    // expected in the settings. The cases share one settings store: "range cleared" can show a
    // removal only because the case before it stored a range.
    const struct
    {
        const char *name;
        const char *port, *group, *range;
        int answeredPort;
        QString group_;
        std::optional<int> multicastPort;
        std::optional<QString> range_;
    } cases[] = {
        {"plain", "53317", "224.0.0.192", "", 53317, "224.0.0.192", std::nullopt, std::nullopt},
        {"group with port", "41284", "239.1.2.3:5000", " 192.168.0.1-99 ", 41284, "239.1.2.3", 5000,
            "192.168.0.1-99"},
        {"bad port, long range", "70000", "239.1.2.3:99999", "192.168.0.1-192.168.0.99", 41284,
            "239.1.2.3", std::nullopt, "192.168.0.1-192.168.0.99"},
        // The range field cleared removes the stored range.
        {"range cleared", "1", "224.0.0.251", "  ", 1, "224.0.0.251", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QObject *dialog = open("NetworkSettingsDialog", {{QStringLiteral("port"), 41284}});
        ASSERT_NE(dialog, nullptr);
        // An empty result means the input was accepted; a refused group returns a message instead
        // and leaves the dialog open.
        EXPECT_EQ(model.saveNetwork(dialog, QString::fromUtf8(c.port), QString::fromUtf8(c.group),
                      QString::fromUtf8(c.range), false, true, false),
            QString());
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->toInt(), c.answeredPort);
        EXPECT_EQ(stored().port, c.answeredPort);
        EXPECT_EQ(stored().multicastGroup, c.group_);
        EXPECT_EQ(stored().multicastPort, c.multicastPort);
        // A missing range is replaced by a marker text on both sides, so "no range" stays distinct
        // from an empty string.
        EXPECT_EQ(stored().scanIpRange.value_or(QStringLiteral("<none>")).toStdString(),
            c.range_.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_FALSE(stored().multicastScan);
        EXPECT_TRUE(stored().mdnsScan);
        EXPECT_FALSE(stored().fullNetScan);
        // The route leaves the stack separately from its answer. Waiting for depth 0 makes sure
        // the next open() finds its own dialog on top, not this one.
        EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    }
}

TEST_F(SettingsDialogsTest, NetworkDialogRefusesBadRangesAndNonMulticastGroups)
{
    // A valid range to start from: the loop below can then tell "old range kept" from "no range
    // stored".
    runTask(prefs.settings->setScanIpRange(QStringLiteral("10.0.0.1-20")));

    // A reversed range and one larger than a scan may be: "Invalid IP range", the old range
    // stays, every other value is stored and the dialog still answers.
    for (const char *range : {"192.168.0.99-1", "10.0.0.0-10.255.255.255"}) {
        SCOPED_TRACE(range);
        QObject *dialog = open("NetworkSettingsDialog", {});
        ASSERT_NE(dialog, nullptr);
        model.saveNetwork(dialog, QStringLiteral("5000"), QStringLiteral("224.0.0.192"),
            QString::fromUtf8(range), true, true, true);
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        // Without an answer this reads an invalid QVariant as 0, so the comparison fails cleanly
        // instead of accessing an empty optional.
        EXPECT_EQ(answer.value_or(QVariant()).toInt(), 5000);
        EXPECT_EQ(stored().port, 5000);
        EXPECT_EQ(stored().scanIpRange, QStringLiteral("10.0.0.1-20"));
        EXPECT_EQ(h.navigator().snackBar()->property("text").toString(),
            QStringLiteral("Invalid IP range"));
        EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    }

    // A group outside 224.0.0.0/4 is refused in the dialog: nothing is stored, it stays open.
    for (const char *group : {"192.168.1.20", "", "224.0.0.300:5000", "240.0.0.1"}) {
        SCOPED_TRACE(group);
        QObject *dialog = open("NetworkSettingsDialog", {});
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(model
                         .saveNetwork(dialog, QStringLiteral("6000"), QString::fromUtf8(group),
                             QString(), true, true, true)
                         .isEmpty());
        // Nothing is expected to happen, so there is no condition to wait for. The event loop runs
        // for 50 ms to give an unwanted close or store the chance to show.
        QTest::qWait(50);
        EXPECT_FALSE(closed);
        // 5000 and the group are left over from the accepted saves of the first loop; the 6000
        // passed here must not reach the settings.
        EXPECT_EQ(stored().port, 5000);
        EXPECT_EQ(stored().multicastGroup, QStringLiteral("224.0.0.192"));
        // Closing from outside ends the route without an answer: `closed` becomes true while
        // `answer` stays empty.
        h.navigator().popToHome();
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        EXPECT_FALSE(answer.has_value());
    }
}

TEST_F(SettingsDialogsTest, PasswordDialogStoresOnlyTheDigestAndKnowsPins)
{
    const auto sha1 = [](const char *text) {
        return QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Sha1).toHex());
    };
    // The steps run in order on one store. "kept" types nothing and keeps the digest of 2468 with
    // its PIN flag; in "password" the typed text wins although keepStored is true. Three blanks
    // are hashed untrimmed, and switching the lock off removes the digest even when text was
    // typed.
    const struct
    {
        const char *name;
        bool lockEnabled;
        const char *text;
        bool keepStored;
        std::optional<QString> hash;
        bool pin;
    } steps[] = {
        {"PIN", true, "2468", false, sha1("2468"), true},
        {"kept", true, "", true, sha1("2468"), true},
        {"password", true, "pass word", true, sha1("pass word"), false},
        {"blanks as typed", true, "   ", false, sha1("   "), false},
        {"lock off", false, "ignored", true, std::nullopt, false},
        {"lock off again", false, "", false, std::nullopt, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        // hasPassword follows what the previous step stored, so the dialog opens in the state it
        // would have for those settings.
        QObject *dialog = open(
            "PasswordDialog", {{QStringLiteral("hasPassword"), stored().passwordHash.has_value()}});
        ASSERT_NE(dialog, nullptr);
        model.savePassword(dialog, s.lockEnabled, QString::fromUtf8(s.text), s.keepStored);
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        EXPECT_EQ(stored().passwordHash, s.hash);
        EXPECT_EQ(stored().passwordNum, s.pin);
    }

    // Lock on with nothing typed and nothing to keep: OK does nothing, the dialog stays.
    QObject *dialog = open("PasswordDialog", {{QStringLiteral("hasPassword"), false}});
    ASSERT_NE(dialog, nullptr);
    QQmlProperty::write(dialog, QStringLiteral("lockEnabled"), true);
    EXPECT_FALSE(QQmlProperty::read(dialog, QStringLiteral("canSave")).toBool());
    // Called directly although canSave is false, so the controller's own refusal is checked as
    // well as the dialog's.
    model.savePassword(dialog, true, QString(), false);
    QTest::qWait(50);
    EXPECT_FALSE(closed);
    h.navigator().popToHome();
    EXPECT_TRUE(waitUntil([&] { return closed; }));
}

// The password help is on-surface at half opacity while the lock is off, on-surface variant
// while it is on.
TEST_F(SettingsDialogsTest, PasswordHelpIsDimmedWhileTheLockIsOff)
{
    const Theme &theme = h.ui().facade<Theme>();
    QObject *dialog = open("PasswordDialog", {{QStringLiteral("hasPassword"), false}});
    ASSERT_NE(dialog, nullptr);
    QQuickItem *help = UiHarness::findItem(h.topRouteItem(), [](QQuickItem *item) {
        return item->property("text").toString().startsWith(u"When enabled, other devices");
    });
    ASSERT_NE(help, nullptr);
    QColor halfOnSurface = theme.onSurface();
    // 128 of 255 is half opacity in the 8-bit alpha that hex() prints.
    halfOnSurface.setAlpha(128);
    EXPECT_EQ(hex(help->property("color").value<QColor>()), hex(halfOnSurface));
    QQmlProperty::write(dialog, QStringLiteral("lockEnabled"), true);
    EXPECT_EQ(hex(help->property("color").value<QColor>()), hex(theme.onSurfaceVariant()));
    h.navigator().popToHome();
    EXPECT_TRUE(waitUntil([&] { return closed; }));
}

// Where no colour is fixed for them, the hint of an enabled field is on-surface variant and
// the track of a switch that is off the outline colour: the roles the contrast test holds to
// 4.5:1 and 3:1 (the toolkit's own light greys read at 2.6:1 and 1.9:1). A disabled field's
// hint is dimmed as disabled contents are.
TEST_F(SettingsDialogsTest, FieldHintsAndOffSwitchTracksTakeReadableRoles)
{
    const Theme &theme = h.ui().facade<Theme>();
    // Walks the item tree below `view`, checks the colours on the way and returns how many fields
    // with a hint and enabled off switches it met. The callers compare these counts, since a walk
    // that found nothing would otherwise pass without a single check.
    const auto check = [&](QQuickItem *view) {
        int fields = 0, offSwitches = 0;
        // A std::function because the lambda calls itself by name. It returns void, as the ASSERT
        // macros inside require; a failed one leaves only the current call, and the walk goes on
        // with the item's siblings.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("QQuickTextField")
                && !item->property("placeholderText").toString().isEmpty()) {
                ++fields;
                EXPECT_EQ(hex(item->property("placeholderTextColor").value<QColor>()),
                    hex(item->isEnabled() ? theme.onSurfaceVariant() : theme.disabledContent()))
                    << item->property("placeholderText").toString().toStdString();
            }
            if ((item->inherits("QQuickSwitch") || item->inherits("QQuickSwitchDelegate"))
                && item->isEnabled() && !item->property("checked").toBool()) {
                ++offSwitches;
                auto *indicator = item->property("indicator").value<QQuickItem *>();
                ASSERT_NE(indicator, nullptr);
                ASSERT_FALSE(indicator->childItems().isEmpty());
                // The first child of the switch's indicator is taken as its track, so this depends
                // on how the style builds the indicator.
                EXPECT_EQ(
                    hex(indicator->childItems().constFirst()->property("color").value<QColor>()),
                    hex(theme.outline()))
                    << item->property("text").toString().toStdString();
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(view);
        return std::pair(fields, offSwitches);
    };

    open("NetworkSettingsDialog", {{QStringLiteral("fullNetScan"), false}});
    // Three fields with a hint and one enabled switch that is off. Adding a field or switch to the
    // dialog, or changing which ones start off, changes this pair.
    EXPECT_EQ(check(h.topRouteItem()), std::pair(3, 1));
    h.navigator().popToHome();
    ASSERT_TRUE(waitUntil([&] { return closed; }));

    open("PasswordDialog", {{QStringLiteral("hasPassword"), false}});
    EXPECT_EQ(check(h.topRouteItem()), std::pair(1, 1));
    h.navigator().popToHome();
    ASSERT_TRUE(waitUntil([&] { return closed; }));

    // This page does not go through open(), so `closed` is still true from the dialog before. Its
    // end is therefore read from the navigator's depth below.
    h.navigator().pushPage(QStringLiteral("Parcelo.Screens"), QStringLiteral("SettingsPage"),
        QStringLiteral("Settings"), {{QStringLiteral("asTab"), false}});
    const auto [fields, offSwitches] = check(h.topRouteItem());
    EXPECT_GE(offSwitches, 3);
    h.navigator().popToHome();
    EXPECT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
}

TEST_F(SettingsDialogsTest, AccentColourIsStoredLiveAndCancelRestoresTheOpeningOne)
{
    const QColor opening = QColor::fromRgba(0xFF123456u);
    const struct
    {
        const char *name;
        bool hadColor;
    } cases[] = {{"opened with a colour", true}, {"opened with none", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Stores the state the dialog is told it was opened with, so that cancelling has to return
        // to exactly this, either the colour or none.
        runTask(prefs.settings->setPrimaryColor(
            c.hadColor ? std::optional<ArgbColor>(ArgbColor {opening.rgba()}) : std::nullopt));
        QObject *dialog = open("AccentColorDialog",
            {{QStringLiteral("hasInitialColor"), c.hadColor},
                {QStringLiteral("initialColor"), opening}});
        ASSERT_NE(dialog, nullptr);
        model.setAccentColor(QColor(QStringLiteral("#F44336")));
        // The colour reaches the settings while the dialog is still open; that is why cancelling
        // has to write the opening one back.
        ASSERT_TRUE(waitUntil([&] { return stored().primaryColor == ArgbColor {0xFFF44336u}; }));
        EXPECT_TRUE(model.setAccentHex(QStringLiteral("#2e9aa5")));
        ASSERT_TRUE(waitUntil([&] { return stored().primaryColor == kDefaultPrimaryColor; }));
        // The hex text just entered is the default colour, so it is classified as the default and
        // not as a custom one. The five digits tried next are refused.
        EXPECT_EQ(model.accentKind(), int(AccentKind::defaultColor));
        EXPECT_FALSE(model.setAccentHex(QStringLiteral("12345")));

        QMetaObject::invokeMethod(dialog, "cancel");
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        EXPECT_FALSE(answer.has_value());
        const std::optional<ArgbColor> expected
            = c.hadColor ? std::optional<ArgbColor>(ArgbColor {opening.rgba()}) : std::nullopt;
        EXPECT_TRUE(waitUntil([&] { return stored().primaryColor == expected; }));
        // Restoring "none" must remove the key from the preferences, not leave some value under
        // it.
        EXPECT_EQ(prefs.persistence->prefs().contains(QStringLiteral("primary_color")), c.hadColor);
    }

    // "Dynamic color": ticked stores the default, unticked removes the stored colour.
    runTask(prefs.settings->setPrimaryColor(std::nullopt));
    // With no colour stored the first toggle counts as ticking and the second as unticking, so the
    // start from nullopt above is needed.
    model.toggleDynamicColor();
    ASSERT_TRUE(waitUntil([&] { return stored().primaryColor == kDefaultPrimaryColor; }));
    model.toggleDynamicColor();
    ASSERT_TRUE(waitUntil([&] { return !stored().primaryColor.has_value(); }));
}

TEST_F(SettingsDialogsTest, GridViewSwitchSetsBothGrids)
{
    // Only uploadGridView is waited for; gridView is read right after, so it must already be false
    // by the time the other one is.
    model.setGridView(false);
    ASSERT_TRUE(waitUntil([&] { return !stored().uploadGridView; }));
    EXPECT_FALSE(stored().gridView);
    model.setGridView(true);
    ASSERT_TRUE(waitUntil([&] { return stored().uploadGridView && stored().gridView; }));
}

} // namespace
