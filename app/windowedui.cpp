/*
 * Connects the container's services to the QML screens. uiServicesOf() gathers the services, the
 * WindowedUi constructor adds the shell and creates the UiContext for the engine, and load() then
 * creates the root window and attaches it to the shell.
 */
#include "app/windowedui.h"

#include "app/appcontainer.h"
#include "ui/adapters/navigatortransferui.h"
#include "ui/adapters/windowdesktopshell.h"
#include "ui/context/uicontext.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// The screens are static QML modules linked into this library.
Q_IMPORT_QML_PLUGIN(Parcelo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parcelo_ScreensPlugin)

namespace parcelo {

// Most entries are plain pointers to what the container provides, so the container must outlive
// the screens. The shell is not set here; the WindowedUi constructor fills it in.
UiServices uiServicesOf(AppContainer &c)
{
    UiServices s;
    s.settings = &c.settingsProvider();
    s.persistence = c.persistenceProvider();
    s.networkLog = &c.networkLogProvider();
    s.ownDevice = &c.ownDeviceProvider();
    s.appVersion = &c.appVersionProvider();
    s.arguments = c.argumentsProvider();
    if (const auto &colors = c.dynamicColorsProvider())
        s.dynamicSeed = colors->seed;
    s.networkState = &c.networkStateProvider();
    s.server = &c.serverProvider();
    s.nearbyDevices = &c.nearbyDevicesProvider();
    s.discovery = &c.discoveryServiceProvider();
    s.discoveryClient = &c.discoveryClientProvider();
    s.fingerprintCache = c.fingerprintCacheProvider();
    s.favorites = &c.favoriteDevicesProvider();
    s.receiveHistory = &c.receiveHistoryProvider();
    s.transferProgress = &c.transferProgressProvider();
    s.selection = &c.selectedFilesProvider();
    s.send = &c.sendProvider();
    s.pairing = &c.pairingProvider();
    s.receiveController = &c.receiveControllerProvider();
    return s;
}

WindowedUi::WindowedUi(UiServices services, std::shared_ptr<WindowDesktopShell> shell,
    std::shared_ptr<NavigatorTransferUi> transferUi)
    : m_shell(std::move(shell))
    , m_transferUi(std::move(transferUi))
    , m_engine(std::make_unique<QQmlApplicationEngine>())
{
    services.shell = m_shell.get();
    auto *ui = new UiContext(std::move(services), m_engine.get());
    if (m_transferUi)
        m_transferUi->attach(*ui);
}

// Defaulted here, where the engine's type is complete. Members go in reverse order, so the engine
// is destroyed before this object lets go of the prompts and the shell, to which the services hold
// a raw pointer.
WindowedUi::~WindowedUi() = default;

std::optional<QString> WindowedUi::load()
{
    QStringList errors;
    // The lambda writes to a local list, so the connection must be cut before load() returns.
    const QMetaObject::Connection collect
        = QObject::connect(m_engine.get(), &QQmlApplicationEngine::warnings, m_engine.get(),
            [&errors](const QList<QQmlError> &warnings) {
                for (const QQmlError &warning : warnings)
                    errors.append(warning.toString());
            });
    m_engine->loadData(QByteArrayLiteral("import Parcelo.Screens\nAppRoot {}\n"),
        QUrl(QStringLiteral("qrc:/parcelo-main.qml")));
    QObject::disconnect(collect);
    const QList<QObject *> roots = m_engine->rootObjects();
    // An empty root list and a root that is not a window both end as null; the collected warnings,
    // or a fixed text if there are none, become the reason.
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.constFirst());
    if (!window)
        return errors.isEmpty() ? QStringLiteral("the window could not be created")
                                : errors.join(u'\n');
    if (m_shell)
        m_shell->attach(UiContext::of(m_engine.get()), window);
    return std::nullopt;
}

} // namespace parcelo
