#include "app/afterfirstframe.h"

#include "app/appcontainer.h"
#include "app/shellhost.h"
#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/persistence/persistenceservice.h"
#include "core/util/errortext.h"
#include "core/util/platform.h"
#include "i18n/localescope.h" // LocaleSettings holds a QPointer to it
#include "i18n/localesettings.h"
#include "net/discovery/discoveryservice.h"
#include "net/network/networkstateservice.h"
#include "net/server/serverservice.h"

#include <exception>

namespace parcelo {

namespace {

const Logger &initLogger()
{
    static const Logger logger(QStringLiteral("Init"));
    return logger;
}

} // namespace

AfterFirstFrame::AfterFirstFrame(
    AppContainer &container, ShellHost &shell, const LocaleSettings &locales)
    : m_container(container)
    , m_shell(shell)
    , m_locales(locales)
{
}

AfterFirstFrame::~AfterFirstFrame()
{
    if (m_networkListener)
        m_container.networkStateProvider().removeListener(m_networkListener);
}

void AfterFirstFrame::restartDiscoveryOnNetworkChange()
{
    if (m_networkListener)
        return;
    DiscoveryService *discovery = &m_container.discoveryServiceProvider();
    m_networkListener = m_container.networkStateProvider().addListener(
        [discovery](const NetworkState &, const NetworkState &) {
            // Restarts coalesce inside the discovery service; nobody waits for this one.
            runDetached(discovery->restartDiscovery(), initLogger());
        });
}

QCoro::Task<> AfterFirstFrame::run()
{
    // STARTUP-WIRING(home tab): dispatch SetHomeTab(send) to homeTabProvider once it exists.
    std::exception_ptr failure;
    try {
        co_await startupSteps();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        initLogger().warning(QStringLiteral("Start-up steps failed"), errorText(failure));
    // Sleep and wake are handled only from here on, after the first scan.
    m_shell.registerSleepHandler();
    m_done = true;
}

QCoro::Task<> AfterFirstFrame::startupSteps()
{
    co_await m_shell.syncWindowBrightness();

    restartDiscoveryOnNetworkChange();
    m_container.networkStateProvider().dispatch(RefreshNetworkStateAction {});

    if (!m_shell.isHomeMounted())
        co_return;

    std::exception_ptr serverFailure;
    try {
        co_await m_container.serverProvider().startFromSettings();
    } catch (...) {
        serverFailure = std::current_exception();
    }
    if (serverFailure) {
        // The home screen offers a restart once start-up is done; the steps go on.
        const QString reason = errorText(serverFailure);
        initLogger().warning(QStringLiteral("Starting the server failed"), reason);
        if (m_shell.isHomeMounted())
            m_shell.showErrorSnackBar(reason);
    }

    if (m_container.persistenceProvider()->portMigrated() && m_shell.isHomeMounted())
        m_shell.showInfoSnackBar(m_locales.currentTexts()->notices().portMigrated());

    // Known devices and the /24 probes are left to later scans: right after start-up the
    // announcements and DNS-SD answers find the peers sooner.
    co_await m_container.discoveryServiceProvider().smartScan(/*afterRestart=*/true);

    if (isDesktop()) {
        m_autostartTimer = std::make_unique<QTimer>();
        m_autostartTimer->setSingleShot(true);
        ShellHost *shell = &m_shell;
        QObject::connect(m_autostartTimer.get(), &QTimer::timeout,
            [shell] { shell->syncAutostartFromSettings(); });
        m_autostartTimer->start(kAutostartSyncDelay);
    }
}

} // namespace parcelo
