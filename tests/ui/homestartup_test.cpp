/*
 * Runs the home screen's startup steps against a fake environment and compares the recorded events
 * with an expected list. Each case takes a fresh fake and chooses whether the server fails,
 * whether the port was migrated and after which step the screen goes away, then runs the steps to
 * their end. Steps and notices share one list, so their order relative to each other is checked
 * too.
 */
#include "testutil.h"
#include "ui/screens/home/homestartupsteps.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace parcelo;

namespace {

// Records the steps in order; the home screen goes away after the step named unmountAfter.
class FakeStartup final : public HomeStartupEnvironment
{
public:
    QStringList events;
    QString unmountAfter;
    bool serverFails = false;
    bool migrated = false;

    bool isMounted() const override { return m_mounted; }
    QCoro::Task<> syncWindowBrightness() override
    {
        step(QStringLiteral("brightness"));
        // Without co_return this body would not be a coroutine, and no task would be returned to
        // await.
        co_return;
    }
    QCoro::Task<> refreshNetworkState() override
    {
        step(QStringLiteral("network"));
        co_return;
    }
    QCoro::Task<> startServer() override
    {
        step(QStringLiteral("server"));
        // The step is recorded before the throw, so a failed start still lists "server"; the
        // exception is kept in the task and rethrown to whoever awaits it.
        if (serverFails)
            throw std::runtime_error("Address already in use");
        co_return;
    }
    bool portMigrated() const override { return migrated; }
    QString portMigratedNotice() const override { return QStringLiteral("port changed"); }
    void showInfoSnackBar(const QString &text) override
    {
        events << QStringLiteral("info: ") + text;
    }
    void showErrorSnackBar(const QString &text) override
    {
        events << QStringLiteral("error: ") + text;
    }
    QCoro::Task<> smartScanAfterRestart() override
    {
        step(QStringLiteral("scan"));
        co_return;
    }
    void scheduleAutostartSync() override { step(QStringLiteral("autostart timer")); }

private:
    void step(const QString &name)
    {
        events << name;
        // The flag flips inside the step, so the screen is already gone when that step returns or
        // throws. With unmountAfter "server" and a failing server, the error notice is therefore
        // left out as well.
        if (name == unmountAfter)
            m_mounted = false;
    }

    bool m_mounted = true;
};

TEST(HomeStartupTest, StepsRunInOrderWithTheirNoticesWhileTheHomeScreenIsShown)
{
    const struct
    {
        const char *name;
        bool serverFails;
        bool migrated;
        QString unmountAfter;
        QStringList expected;
    } cases[] = {
        {"plain start", false, false, {},
            {"brightness", "network", "server", "scan", "autostart timer"}},
        {"migrated port: the notice after the server", false, true, {},
            {"brightness", "network", "server", "info: port changed", "scan", "autostart timer"}},
        {"port taken: the error, then the rest", true, true, {},
            {"brightness", "network", "server", "error: Address already in use",
                "info: port changed", "scan", "autostart timer"}},
        {"gone after the network refresh: no server start", false, true, "network",
            {"brightness", "network"}},
        {"gone during the server start: no notices, scan still runs", true, true, "server",
            {"brightness", "network", "server", "scan", "autostart timer"}},
    };
    for (const auto &c : cases) {
        auto env = std::make_shared<FakeStartup>();
        env->serverFails = c.serverFails;
        env->migrated = c.migrated;
        env->unmountAfter = c.unmountAfter;
        parcelo::test::runTask(runHomeStartupSteps(env));
        EXPECT_EQ(env->events, c.expected) << c.name;
    }
}

} // namespace
