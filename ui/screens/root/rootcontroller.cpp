/*
 * Connects the root view to app services: window, network changes, onboarding and exit. The
 * constructor settles whether the welcome overlay shows, and attachWindow later supplies the
 * window that both the navigator and completeWelcome depend on. Network changes and the end of the
 * onboarding start detached tasks that report to one shared logger.
 */
#include "ui/screens/root/rootcontroller.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/persistence/persistenceservice.h"
#include "core/state/statechangesignal.h"
#include "net/discovery/discoveryservice.h"
#include "ui/context/uicontext.h"
#include "ui/shell/navigation/navigator.h"

#include <QCoreApplication>

namespace parcelo {

namespace {

const Logger &rootLogger()
{
    static const Logger logger(QStringLiteral("AppRoot"));
    return logger;
}

} // namespace

RootController::RootController(UiContext &ui)
    : m_ui(ui)
{
    // Without a persistence service the overlay stays off; with one, a missing preference counts
    // as not completed and shows it.
    if (const auto &persistence = ui.services().persistence)
        m_showWelcome = !persistence->prefs()
                             .getBool(QString::fromLatin1(kWelcomeCompletedKey))
                             .value_or(false);
}

RootController::~RootController() = default;

RootController *RootController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<RootController>(qml);
}

void RootController::attachWindow(QQuickWindow *window)
{
    m_window = window;
    m_ui.navigator().attachWindow(window);
    NetworkStateService *network = m_ui.services().networkState;
    // The flag keeps a second attach from connecting twice. A null window or absent service leaves
    // it unset, so a later call can still connect.
    if (network && window && !m_watchingNetwork) {
        m_watchingNetwork = true;
        connect(new StateChangeSignal(*network, this), &StateChangeSignal::changed, this,
            &RootController::onNetworkChanged);
    }
}

void RootController::onNetworkChanged()
{
    // Restarts coalesce inside the discovery service; a failure is reported there and the
    // next change tries again.
    if (DiscoveryService *discovery = m_ui.services().discovery)
        runDetached(discovery->restartDiscovery(), rootLogger());
}

void RootController::markWelcomeCompleted()
{
    runDetached(completeWelcome(), rootLogger());
}

QCoro::Task<> RootController::completeWelcome()
{
    QPointer<RootController> self(this);
    if (const auto &persistence = m_ui.services().persistence)
        persistence->prefs().setBool(QString::fromLatin1(kWelcomeCompletedKey), true);
    // The store writes before it returns; a failure propagates and the overlay stays.
    if (!self || !self->m_window || !self->m_showWelcome)
        co_return;
    m_showWelcome = false;
    Q_EMIT showWelcomeChanged();
}

void RootController::exitApp()
{
    // An exit function supplied by the services takes precedence over quitting the application
    // directly.
    if (m_ui.services().exitApp)
        m_ui.services().exitApp();
    else
        QCoreApplication::quit();
}

} // namespace parcelo
