/*
 * Runs the program's single window, its tray icon and its way of quitting. Start-up may call in
 * before a window exists: brightness, geometry and the wish to show are kept in members, and
 * attach applies them once it has a window control. Quits meet in m_exit, either directly or
 * through the sleep notifier, whose terminate_app event sends the exit announcement first and then
 * allows the quit. Many methods are coroutines because the interface asks for tasks, though
 * several finish without ever suspending.
 */
#include "ui/adapters/windowdesktopshell.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/settings/settingsservice.h"
#include "core/util/errortext.h"
#include "i18n/localescope.h" // LocaleSettings holds a QPointer to it
#include "i18n/localesettings.h"
#include "net/discovery/discoveryservice.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/network/networkstateservice.h"
#include "ui/context/homescreen.h"
#include "ui/context/uicontext.h"
#include "ui/shell/desktop/appexit.h"
#include "ui/shell/desktop/autostarthelper.h"
#include "ui/shell/desktop/platformchannel.h"
#include "ui/shell/desktop/qtwindowcontrol.h"
#include "ui/shell/desktop/sleepnotifier.h"
#include "ui/shell/desktop/trayhelper.h"
#include "ui/shell/desktop/windowwatcher.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/theme/systemappearance.h"

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QIcon>
#include <stdexcept>

namespace parcelo {

namespace {

// Made on first use, so it does not depend on the order in which static objects are initialised.
const Logger &shellLogger()
{
    static const Logger logger(QStringLiteral("Shell"));
    return logger;
}

const Logger &watcherLogger()
{
    static const Logger logger(QStringLiteral("WindowWatcher"));
    return logger;
}

// The quit that a signal started goes on after this at the latest.
constexpr std::chrono::milliseconds kTerminateLimit {1000};

// An explicit theme wins over the system: dark on a light system gives dark, while system on a
// light system gives light.
WindowBrightness brightnessFor(ThemeMode mode, WindowBrightness system)
{
    switch (mode) {
    case ThemeMode::light:
        return WindowBrightness::light;
    case ThemeMode::dark:
        return WindowBrightness::dark;
    case ThemeMode::system:
        break;
    }
    return system;
}

} // namespace

// The tray's callbacks are created before m_exit and m_control are set. That works because they
// capture this and read the members when a menu action runs, not here.
WindowDesktopShell::WindowDesktopShell(LocaleSettings *locales, PlatformChannel *host)
    : m_system(new SystemAppearance(this))
    , m_locales(locales)
    , m_host(host)
    , m_tray(new TrayHelper(TrayHelper::Actions {
                                [this] { return checkWindowOnTop(); },
                                [this] { return showAppWindow(); },
                                [this] { return hideAppWindow(); },
                                [this] { return exitApp(); },
                            },
          this))
    , m_sleep(new SleepNotifier(this))
{
    // The steps look up the window control and the UI when they run, since neither exists yet.
    // Before attach the control is null and ending the routes does nothing.
    m_exit = std::make_unique<AppExit>(AppExit::Steps {
        [this]() -> WindowControl * { return m_control; },
        [this] { m_tray->removeIcon(); },
        [this] { return announceExit(); },
        {},
        [this] {
            if (m_ui)
                m_ui->navigator().endAllRoutes();
        },
    });
    connect(m_system, &SystemAppearance::brightnessChanged, this,
        &WindowDesktopShell::onPlatformBrightnessChanged);
    // By this signal the terminate_app branch of onSystemSleepEvent has already tried to announce
    // the exit, so the quit goes on from after that step and does not announce twice.
    connect(m_sleep, &SleepNotifier::quitAllowed, this,
        [this] { runDetached(m_exit->exitAfterAnnouncement(), shellLogger()); });
    if (locales) {
        // The menu speaks the new language; initTray leaves exactly one icon.
        // (Before start-up made the icon, start-up's own call picks the language up.)
        connect(locales, &LocaleSettings::currentLocaleChanged, this, [this] {
            if (m_tray->icon())
                runDetached(initTray(), shellLogger());
        });
    }
    // A logout asks the program to quit through the session manager.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The window's and the taskbar's icon.
        QIcon icon;
        for (const int size : {256, 512, 1024})
            icon.addFile(
                QStringLiteral(":/assets/img/app_icon-%1.png").arg(size), QSize(size, size));
        QGuiApplication::setWindowIcon(icon);
        // The handler starts the quit and returns; it does not hold up the session manager until
        // the announcement is sent.
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { requestTerminate(); });
    }
}

WindowDesktopShell::~WindowDesktopShell()
{
    // The watcher was given a raw pointer to m_exit. As a child object it would otherwise be
    // deleted in the QObject destructor, after m_exit is already gone.
    delete m_watcher;
    m_watcher = nullptr;
}

// Applies what start-up asked for in a fixed order: brightness and geometry first, showing last,
// so the window does not appear first and then change its place or frame. With a null window only
// the UI is stored, and m_control stays null.
void WindowDesktopShell::attach(UiContext &ui, QQuickWindow *window)
{
    m_ui = &ui;
    m_window = window;
    if (!window)
        return;
    m_control = new QtWindowControl(window, this);
    if (m_host)
        m_host->attachWindow(window);
    if (m_brightness)
        applyBrightness(*m_brightness);
    // A failed restore is logged and passed over; the window must still be watched and shown.
    try {
        if (m_geometry)
            m_geometry->restoreWindow(*m_control);
    } catch (...) {
        shellLogger().warning(
            QStringLiteral("Restoring the window failed"), errorText(std::current_exception()));
    }

    SettingsService *settings = ui.services().settings;
    WindowWatcher::Environment environment;
    environment.closeToTray
        = [settings] { return settings ? settings->state().closeToTray : false; };
    environment.trayAvailable = [this] { return isTrayAvailable(); };
    // Borrowed, not handed over: m_exit keeps ownership and has to outlive the watcher.
    environment.exit = m_exit.get();
    m_watcher = new WindowWatcher(*m_control, m_geometry, std::move(environment), this);

    // The close button only asks from the first frame on; before it, closing quits.
    QPointer<QtWindowControl> control(m_control);
    // The connection is held in shared storage so that the lambda can disconnect itself on the
    // first frame. Passing this as the context makes it run in the shell's thread, even when the
    // render thread emits the signal.
    auto firstFrame = std::make_shared<QMetaObject::Connection>();
    *firstFrame = connect(window, &QQuickWindow::frameSwapped, this, [control, firstFrame] {
        QObject::disconnect(*firstFrame);
        try {
            if (control)
                control->setPreventClose(true);
        } catch (...) {
            watcherLogger().warning(
                QStringLiteral("Failed to set prevent close"), errorText(std::current_exception()));
        }
    });

    // Shown if start-up asked for it, or if no tray could bring it back. It stays hidden only when
    // nothing was requested and the tray icon is there.
    if (m_showRequested || !isTrayAvailable()) {
        if (!m_showRequested)
            shellLogger().info(QStringLiteral("No tray to start hidden in: showing the window"));
        m_control->show(/*activate=*/true);
    }
}

bool WindowDesktopShell::isTrayAvailable() const
{
    return m_tray->isShown();
}

bool WindowDesktopShell::exitRequested() const
{
    return m_exit->exitRequested();
}

// Also called again after a language change, to relabel the menu. The English labels serve when
// there are no locale settings or they have no catalogue.
QCoro::Task<> WindowDesktopShell::initTray()
{
    TrayHelper::Labels labels {QStringLiteral("Show Parcelo"), QStringLiteral("Quit")};
    if (m_locales) {
        if (const TextCatalogPtr texts = m_locales->currentTexts()) {
            labels.open = texts->tray().show();
            labels.close = texts->tray().quit();
        }
    }
    // Once a quit has begun the icon may already be removed; making it again would leave an icon
    // for a program that is ending.
    if (!m_exit->exitRequested())
        m_tray->initTray(labels);
    co_return;
}

QCoro::Task<> WindowDesktopShell::ensureWindowManager()
{
    co_return;
}

// Any system value other than dark counts as light.
WindowBrightness WindowDesktopShell::systemBrightness() const
{
    return m_system->brightness() == Brightness::dark ? WindowBrightness::dark
                                                      : WindowBrightness::light;
}

// The value is stored even without a window, which is how a call from start-up reaches attach.
void WindowDesktopShell::applyBrightness(WindowBrightness brightness)
{
    m_brightness = brightness;
    if (m_control)
        m_control->setBrightness(brightness);
}

QCoro::Task<> WindowDesktopShell::setWindowBrightness(WindowBrightness brightness)
{
    applyBrightness(brightness);
    co_return;
}

// Without a UI or settings the mode counts as system, so the frame follows the platform.
QCoro::Task<> WindowDesktopShell::syncWindowBrightness()
{
    SettingsService *settings = m_ui ? m_ui->services().settings : nullptr;
    const ThemeMode mode = settings ? settings->state().themeMode : ThemeMode::system;
    applyBrightness(brightnessFor(mode, systemBrightness()));
    co_return;
}

void WindowDesktopShell::onPlatformBrightnessChanged()
{
    SettingsService *settings = m_ui ? m_ui->services().settings : nullptr;
    // An explicit light or dark theme must not be overridden by a change of the system's.
    if (settings && settings->state().themeMode != ThemeMode::system)
        return;
    try {
        applyBrightness(systemBrightness());
    } catch (...) {
        watcherLogger().warning(QStringLiteral("Failed to update window brightness"),
            errorText(std::current_exception()));
    }
}

// Belongs before attach, which hands this store to the window watcher. At that stage it only
// creates the store, and attach does the placing.
QCoro::Task<> WindowDesktopShell::restoreWindow(std::shared_ptr<PersistenceService> persistence)
{
    m_geometry = std::make_shared<WindowGeometryStore>(std::move(persistence));
    if (m_control)
        m_geometry->restoreWindow(*m_control);
    co_return;
}

// Sets the flag that attach reads; with a window already there it is also shown at once.
QCoro::Task<> WindowDesktopShell::showWindow()
{
    m_showRequested = true;
    if (m_control)
        m_control->show(/*activate=*/true);
    co_return;
}

QCoro::Task<> WindowDesktopShell::showAppWindow()
{
    // Without a window the request is remembered, so a start meant to be hidden will show the
    // window on attach.
    if (!m_control) {
        m_showRequested = true;
        co_return;
    }
    // A minimised window is restored before it is shown and focused. The taskbar entry comes back
    // last, undoing what hideAppWindow did.
    if (m_control->isMinimized())
        m_control->restore();
    m_control->show(/*activate=*/true);
    m_control->focus();
    m_control->setSkipTaskbar(false);
}

QCoro::Task<> WindowDesktopShell::hideAppWindow()
{
    if (!m_control)
        co_return;
    m_control->hide();
    m_control->setSkipTaskbar(true);
}

// Hidden or minimised answers false without asking the host. Otherwise a missing host, a method it
// does not implement or an exception leads to the focus test at the end.
QCoro::Task<bool> WindowDesktopShell::checkWindowOnTop()
{
    if (!m_control || !m_control->isVisible() || m_control->isMinimized())
        co_return false;
    try {
        if (!m_host)
            throw std::runtime_error("no host");
        const PlatformChannel::Reply reply
            = m_host->invokeMethod(QStringLiteral("isAppWindowOnTop"));
        // Only "not implemented" falls back to the focus. A reply of some other kind than value,
        // such as an error, gives false below.
        if (reply.kind == PlatformChannel::Reply::Kind::notImplemented)
            throw std::runtime_error("the host cannot tell");
        co_return reply.kind == PlatformChannel::Reply::Kind::value &&reply.value.toBool();
    } catch (...) {
        shellLogger().fine(QStringLiteral("Front-most test unavailable: %1")
                               .arg(errorText(std::current_exception())));
    }
    co_return m_control && m_control->isFocused();
}

// Unlike checkWindowOnTop this never asks the host: it needs a plain answer at once and goes by
// the focus.
bool WindowDesktopShell::isWindowInFront() const
{
    return m_control && m_control->isVisible() && !m_control->isMinimized()
        && m_control->isFocused();
}

QCoro::Task<> WindowDesktopShell::exitApp(bool alreadyHidden)
{
    co_await m_exit->exitApp(alreadyHidden);
}

void WindowDesktopShell::requestExit()
{
    runDetached(m_exit->exitApp(), shellLogger());
}

// Without a UI or a nearby service it completes with nothing sent. The quit steps, the sleep event
// and the terminate event all use it.
QCoro::Task<> WindowDesktopShell::announceExit()
{
    NearbyDevicesService *nearby = m_ui ? m_ui->services().nearbyDevices : nullptr;
    if (nearby)
        co_await nearby->announceExit();
}

void WindowDesktopShell::requestTerminate()
{
    if (m_sleep->isStarted())
        m_sleep->requestTerminate();
    else
        requestExit(); // before the sleep handler exists: the plain quit says goodbye too
}

QCoro::Task<> WindowDesktopShell::terminateApp()
{
    // The object may be destroyed while requestTerminate runs, so self is tested before any member
    // is read again.
    QPointer<WindowDesktopShell> self(this);
    if (m_exit->exitRequested())
        co_return;
    if (!m_sleep->isStarted()) {
        // Before the sleep handler exists the plain quit says goodbye.
        co_await m_exit->exitApp();
        co_return;
    }
    m_sleep->requestTerminate();
    // If the quit has already begun, the signal may have passed, and waiting would only use up the
    // limit. Otherwise the wait ends at quitAllowed or after 1000 ms, whichever comes first; the
    // result is not looked at, so a timeout simply lets the caller go on.
    if (self && !m_exit->exitRequested())
        co_await qCoro(m_sleep, &SleepNotifier::quitAllowed, kTerminateLimit);
}

// Handles "sleep", "woke_up" and "terminate_app"; other event names are ignored.
QCoro::Task<> WindowDesktopShell::onSystemSleepEvent(QString event)
{
    QPointer<WindowDesktopShell> self(this);
    // Quitting already: a sleep or another quit request changes nothing.
    if (m_exit->exitRequested())
        co_return;
    if (event == QLatin1StringView("sleep")) {
        co_await announceExit();
        shellLogger().info(QStringLiteral("Exit announcement sent before sleep"));
    } else if (event == QLatin1StringView("woke_up")) {
        // A copy, so the code after the awaits does not go back to m_ui, which may be gone by
        // then.
        UiServices services = m_ui ? m_ui->services() : UiServices {};
        // The network state is refreshed before discovery restarts, and the full scan follows the
        // restart. Either service may be absent.
        if (services.networkState)
            services.networkState->dispatch(RefreshNetworkStateAction {});
        if (services.discovery) {
            co_await services.discovery->restartDiscovery();
            co_await services.discovery->quickScan(/*full=*/true);
        }
        shellLogger().info(QStringLiteral("Woke up: network read again and devices scanned"));
    } else if (event == QLatin1StringView("terminate_app")) {
        // The quit must be allowed even if the announcement fails, so the exception is kept,
        // allowQuit is called, and only then is it thrown on to the caller.
        std::exception_ptr failure;
        try {
            co_await announceExit();
        } catch (...) {
            failure = std::current_exception();
        }
        shellLogger().info(QStringLiteral("Exit announcement sent, quitting"));
        // The shell may have been destroyed during the await; m_sleep is its member, hence the
        // test.
        if (self)
            m_sleep->allowQuit();
        if (failure)
            std::rethrow_exception(failure);
    }
}

bool WindowDesktopShell::setAutostart(bool enable)
{
    return AutoStartHelper::setAutostart(m_host, enable);
}

void WindowDesktopShell::limitImageCache(qint64)
{
    // The image provider of the previews takes its limit from start-up's constant.
}

void WindowDesktopShell::useDesktopPageTransition()
{
    // The pages' transition is the desktop one already.
}

// False as well before attach and after the UI is gone.
bool WindowDesktopShell::isHomeMounted() const
{
    return m_ui && m_ui->homeScreen().isMounted();
}

// Without an attached UI the message is dropped, not queued.
void WindowDesktopShell::showInfoSnackBar(const QString &message)
{
    if (m_ui)
        m_ui->navigator().showInfoSnackBar(message);
}

void WindowDesktopShell::showErrorSnackBar(const QString &message)
{
    if (m_ui)
        m_ui->navigator().showErrorSnackBar(message);
}

// Brings the system's launch at login in line with the stored setting. Without an attached UI
// there are no settings to read and nothing is changed.
void WindowDesktopShell::syncAutostartFromSettings()
{
    SettingsService *settings = m_ui ? m_ui->services().settings : nullptr;
    if (settings)
        setAutostart(settings->state().autostart);
}

void WindowDesktopShell::registerSleepHandler()
{
    // Repeated calls must not start the notifier twice. Until the first one, requestTerminate and
    // terminateApp take the plain quit.
    if (m_sleep->isStarted())
        return;
    m_sleep->start([this](QString event) { return onSystemSleepEvent(std::move(event)); });
}

} // namespace parcelo
