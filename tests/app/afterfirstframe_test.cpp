/*
 * Runs the steps that follow the first frame against a real container whose store lives in a
 * temporary folder, with a fake shell that writes down what reaches it. One test lets the server
 * fail to bind, the other opens a store whose port gets migrated. In both, the container is opened
 * first, AfterFirstFrame is built from container, shell and locales, run() is driven to its end,
 * and the recorded events and the server state are compared with what should have happened.
 */
#include "app/afterfirstframe.h"
#include "app/appcontainer.h"
#include "core/persistence/persistenceservice.h"
#include "core/security/identity.h"
#include "core/settings/settingsservice.h"
#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "net/server/serverservice.h"
#include "testutil.h"
#include "ui/context/desktopshell.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;
using parcelo::test::runTask;

namespace {

// Built on the first call and kept for the whole process, so the cost of generating an identity is
// paid once however many containers the tests open.
const StoredSecurityContext &sharedIdentity()
{
    static const StoredSecurityContext identity = generateSecurityContext();
    return identity;
}

// Keeps the notices and the order of the steps that reach the shell.
class NoticeShell : public DesktopShell
{
public:
    // Notices and step names share one list, so a test can check their order relative to each
    // other. The "info: " and "error: " prefixes let a test pick out one kind of notice.
    QStringList events;

    QCoro::Task<> initTray() override { co_return; }
    QCoro::Task<> ensureWindowManager() override { co_return; }
    WindowBrightness systemBrightness() const override { return WindowBrightness::light; }
    QCoro::Task<> setWindowBrightness(WindowBrightness) override { co_return; }
    QCoro::Task<> restoreWindow(std::shared_ptr<PersistenceService>) override { co_return; }
    QCoro::Task<> showWindow() override { co_return; }
    QCoro::Task<> showAppWindow() override { co_return; }
    void limitImageCache(qint64) override { }
    void useDesktopPageTransition() override { }
    bool isHomeMounted() const override { return true; }
    QCoro::Task<> syncWindowBrightness() override
    {
        events << QStringLiteral("brightness");
        co_return;
    }
    void showInfoSnackBar(const QString &message) override
    {
        events << QStringLiteral("info: ") + message;
    }
    void showErrorSnackBar(const QString &message) override
    {
        events << QStringLiteral("error: ") + message;
    }
    void syncAutostartFromSettings() override { events << QStringLiteral("autostart"); }
    void registerSleepHandler() override { events << QStringLiteral("sleep handler"); }
};

class AfterFirstFrameTest : public ::testing::Test
{
protected:
    // Opens a store under m_dir and wraps it in a container. Preferences passed in have to be on
    // disk before PersistenceService::open runs, because that is when the port migration is
    // decided.
    std::unique_ptr<AppContainer> openContainer(const QByteArray &storedPreferences = {})
    {
        const QString configDir = m_dir.filePath(QStringLiteral("config"));
        if (!storedPreferences.isEmpty()) {
            // QFile does not create parent folders, and the temporary folder starts out empty.
            QDir().mkpath(configDir);
            QFile file(configDir + QStringLiteral("/preferences.json"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            // The file is flushed and closed when it leaves this block, ahead of the open below.
            file.write(storedPreferences);
        }
        PersistenceOptions options;
        options.configDir = configDir;
        options.appSupportDir = m_dir.filePath(QStringLiteral("data"));
        options.generateIdentity = [] { return sharedIdentity(); };
        AppOverrides overrides;
        overrides.persistence = runTask(PersistenceService::open(options));
        overrides.deviceRawInfo = DeviceInfo {DeviceType::linux, QStringLiteral("Test OS")};
        // An override that is set but holds no colours. Leaving it unset is different: reading it
        // would then raise a ContainerError.
        overrides.dynamicColors = std::optional<DynamicColors> {};
        return std::make_unique<AppContainer>(std::move(overrides));
    }

    QTemporaryDir m_dir;
    NoticeShell m_shell;
    // An empty list of platform locales keeps the language of the test machine out of the result.
    LocaleSettings m_locales {[] { return QList<PlatformLocale> {}; }};
};

TEST_F(AfterFirstFrameTest, ServerThatCannotBindIsReportedAndTheStepsGoOn)
{
    auto container = openContainer();
    // Another program holds the port.
    QTcpServer squatter;
    // Has to listen before run() and stay in scope until the end, so the port is still taken when
    // the server tries to bind.
    ASSERT_TRUE(squatter.listen(QHostAddress::AnyIPv4, 47313));
    runTask(container->settingsProvider().setPort(47313));

    AfterFirstFrame steps(*container, m_shell, m_locales);
    runTask(steps.run());
    EXPECT_TRUE(steps.isDone());
    EXPECT_FALSE(container->serverProvider().state().has_value());
    // Guards the indexed reads below: brightness, the error and the sleep handler make three.
    ASSERT_GE(m_shell.events.size(), 3);
    EXPECT_EQ(m_shell.events.first(), QStringLiteral("brightness"));
    EXPECT_TRUE(m_shell.events.at(1).startsWith(QStringLiteral("error: ")))
        << qPrintable(m_shell.events.join('\n'));
    EXPECT_EQ(m_shell.events.last(), QStringLiteral("sleep handler"));
    // Launch at login is applied a while after the scan, not during the steps.
    EXPECT_FALSE(m_shell.events.contains(QStringLiteral("autostart")));
    EXPECT_TRUE(parcelo::test::waitUntil(
        [&] { return m_shell.events.contains(QStringLiteral("autostart")); }));
}

TEST_F(AfterFirstFrameTest, MigratedPortIsAnnouncedOnceAfterTheServerStarted)
{
    // A store of an earlier version on the former default port.
    auto container = openContainer(R"({"version": 2, "port": 49284})");
    // Without a migration there would be nothing to announce, so the rest of the test depends on
    // this.
    ASSERT_TRUE(container->persistenceProvider()->portMigrated());

    AfterFirstFrame steps(*container, m_shell, m_locales);
    runTask(steps.run());
    ASSERT_TRUE(container->serverProvider().state().has_value());
    EXPECT_EQ(container->serverProvider().state()->port, 41284);
    // Filtering by prefix leaves out the step names, so the count covers info notices alone. The
    // one that is left must name the old port.
    const QStringList notices = m_shell.events.filter(QStringLiteral("info: "));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("49284"))) << qPrintable(notices.first());
    EXPECT_FALSE(m_shell.events.join('\n').contains(QStringLiteral("error: ")));
    // Stopped while the container is still alive, which gives up the port for whatever runs next.
    runTask(container->serverProvider().stop());
}

} // namespace
