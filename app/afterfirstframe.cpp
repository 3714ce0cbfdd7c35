/*
 * Runs the home start-up steps through an adapter that turns them into calls on the container and
 * the shell. run() puts the network listener in place first, awaits the steps, then registers the
 * sleep handler and sets the done flag. The listener and the autostart timer can outlast run(),
 * and the destructor takes both down, so the container and the shell must outlive this object.
 */
#include "app/afterfirstframe.h"

#include "app/appcontainer.h"
#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/persistence/persistenceservice.h"
#include "core/util/platform.h"
#include "i18n/localescope.h" // LocaleSettings holds a QPointer to it
#include "i18n/localesettings.h"
#include "net/discovery/discoveryservice.h"
#include "net/network/networkstateservice.h"
#include "net/server/serverservice.h"
#include "ui/context/desktopshell.h"
#include "ui/screens/home/homestartupsteps.h"

namespace parcelo {

namespace {

const Logger &initLogger()
{
    static const Logger logger(QStringLiteral("Init"));
    return logger;
}

} // namespace

AfterFirstFrame::AfterFirstFrame(
    AppContainer &container, DesktopShell &shell, const LocaleSettings &locales)
    : m_container(container)
    , m_shell(shell)
    , m_locales(locales)
{
}

AfterFirstFrame::~AfterFirstFrame()
{
    // Id 0 means nothing was registered. Without the test, destroying an object that never ran
    // would ask the container for a provider and could build all its services.
    if (m_networkListener)
        m_container.networkStateProvider().removeListener(m_networkListener);
}

void AfterFirstFrame::restartDiscoveryOnNetworkChange()
{
    // A second registration would overwrite the id of the first, which could then no longer be
    // removed.
    if (m_networkListener)
        return;
    DiscoveryService *discovery = &m_container.discoveryServiceProvider();
    m_networkListener = m_container.networkStateProvider().addListener(
        [discovery](const NetworkState &, const NetworkState &) {
            // Restarts coalesce inside the discovery service; nobody waits for this one.
            runDetached(discovery->restartDiscovery(), initLogger());
        });
}

// The steps' view of the container and the headless shell.
class AfterFirstFrame::Environment final : public HomeStartupEnvironment
{
public:
    explicit Environment(AfterFirstFrame &owner)
        : m_owner(owner)
    {
    }

    bool isMounted() const override { return m_owner.m_shell.isHomeMounted(); }
    QCoro::Task<> syncWindowBrightness() override
    {
        co_await m_owner.m_shell.syncWindowBrightness();
    }
    QCoro::Task<> refreshNetworkState() override
    {
        // Nothing is awaited here: the step is over once the action has been dispatched.
        m_owner.m_container.networkStateProvider().dispatch(RefreshNetworkStateAction {});
        co_return;
    }
    QCoro::Task<> startServer() override
    {
        co_await m_owner.m_container.serverProvider().startFromSettings();
    }
    bool portMigrated() const override
    {
        return m_owner.m_container.persistenceProvider()->portMigrated();
    }
    QString portMigratedNotice() const override
    {
        return m_owner.m_locales.currentTexts()->notices().portMigrated();
    }
    void showInfoSnackBar(const QString &text) override { m_owner.m_shell.showInfoSnackBar(text); }
    void showErrorSnackBar(const QString &text) override
    {
        m_owner.m_shell.showErrorSnackBar(text);
    }
    QCoro::Task<> smartScanAfterRestart() override
    {
        co_await m_owner.m_container.discoveryServiceProvider().smartScan(/*afterRestart=*/true);
    }
    void scheduleAutostartSync() override
    {
        if (!isDesktop())
            return;
        // The owner holds the timer, so destroying it drops a sync that is still pending; a
        // repeated call replaces the timer and starts the wait anew.
        m_owner.m_autostartTimer = std::make_unique<QTimer>();
        m_owner.m_autostartTimer->setSingleShot(true);
        // Captures the shell, not this adapter, which may be gone when the timer fires after the
        // steps.
        DesktopShell *shell = &m_owner.m_shell;
        QObject::connect(m_owner.m_autostartTimer.get(), &QTimer::timeout,
            [shell] { shell->syncAutostartFromSettings(); });
        m_owner.m_autostartTimer->start(kAutostartSyncDelay);
    }

private:
    AfterFirstFrame &m_owner;
};

QCoro::Task<> AfterFirstFrame::run()
{
    // Comes before the steps so that a network change reported while they run is not missed.
    restartDiscoveryOnNetworkChange();
    // The steps handle their own failures; nothing reaches here.
    co_await runHomeStartupSteps(std::make_shared<Environment>(*this));
    // Sleep and wake are handled only from here on, after the first scan.
    m_shell.registerSleepHandler();
    m_done = true;
}

} // namespace parcelo
