#pragma once

#include "ui/context/desktopshell.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>
#include <optional>

namespace parcelo {

class AppExit;
class LocaleSettings;
class PlatformChannel;
class QtWindowControl;
class SleepNotifier;
class SystemAppearance;
class TrayHelper;
class UiContext;
class WindowGeometryStore;
class WindowWatcher;

// The desktop integration of the windowed program: the one window (placement, geometry
// saved as it moves, the close button: to the tray or quit), the tray icon and its menu,
// the orderly quit, the native frame's brightness, launch at login and the system's
// sleep, wake and quit requests. Start-up talks to it before the window exists; what it
// asked for (placement, brightness, showing) is applied when the UI attaches.
//
// The program never becomes unreachable: without a tray a hidden start shows the window
// and closing to the tray minimises it instead.
class WindowDesktopShell : public QObject, public DesktopShell
{
    Q_OBJECT

public:
    // locales: the texts of the tray menu (followed on every language change); host: the
    // host executable's channel (front-most test, launch at login), none in tests.
    explicit WindowDesktopShell(LocaleSettings *locales = nullptr, PlatformChannel *host = nullptr);
    ~WindowDesktopShell() override;

    // The UI is up: places the window, watches it, shows it unless start-up asked for a
    // hidden start and a tray can bring it back.
    void attach(UiContext &ui, QQuickWindow *window);
    QQuickWindow *window() const { return m_window; }
    // Whether a tray icon can bring a hidden window back.
    bool isTrayAvailable() const;

    QCoro::Task<> initTray() override;
    QCoro::Task<> ensureWindowManager() override;
    WindowBrightness systemBrightness() const override;
    QCoro::Task<> setWindowBrightness(WindowBrightness brightness) override;
    QCoro::Task<> restoreWindow(std::shared_ptr<PersistenceService> persistence) override;
    QCoro::Task<> showWindow() override;
    QCoro::Task<> showAppWindow() override;
    void limitImageCache(qint64 bytes) override;
    void useDesktopPageTransition() override;
    bool isHomeMounted() const override;
    QCoro::Task<> syncWindowBrightness() override;
    void showInfoSnackBar(const QString &message) override;
    void showErrorSnackBar(const QString &message) override;
    void syncAutostartFromSettings() override;
    // The Settings switch: setAutostart, answered to the awaiting page.
    QCoro::Task<bool> applyAutostart(bool enabled) override { co_return setAutostart(enabled); }
    void registerSleepHandler() override;

    // Hides the window; it leaves the taskbar.
    QCoro::Task<> hideAppWindow();
    // Shown, not minimised and the front-most window on screen (the host decides; where
    // it cannot, whether the window has the focus).
    QCoro::Task<bool> checkWindowOnTop();
    // Quits: tray icon removed and exit announcement sent, once.
    QCoro::Task<> exitApp(bool alreadyHidden = false);
    // Starts exitApp without waiting (the screens' quit).
    void requestExit();
    // The process was asked to quit (a signal, the session manager): "terminate_app".
    void requestTerminate();
    // The same, done when the quit may go on (bounded).
    QCoro::Task<> terminateApp();
    // What the system's sleep notifier delivers.
    QCoro::Task<> onSystemSleepEvent(QString event);
    // Launch at login as the setting says; false when it could not be changed.
    bool setAutostart(bool enable);

    // Whether the window is shown, not minimised and has the focus.
    bool isWindowInFront() const;

    // The frame's brightness last asked for; none before start-up set one.
    std::optional<WindowBrightness> windowBrightness() const { return m_brightness; }
    WindowWatcher *watcher() const { return m_watcher; }
    TrayHelper &tray() const { return *m_tray; }
    SleepNotifier &sleepNotifier() const { return *m_sleep; }
    bool exitRequested() const;

private:
    void applyBrightness(WindowBrightness brightness);
    void onPlatformBrightnessChanged();
    QCoro::Task<> announceExit();

    SystemAppearance *m_system;
    QPointer<LocaleSettings> m_locales;
    PlatformChannel *m_host;
    QPointer<UiContext> m_ui;
    QPointer<QQuickWindow> m_window;
    QtWindowControl *m_control = nullptr;
    WindowWatcher *m_watcher = nullptr;
    TrayHelper *m_tray;
    SleepNotifier *m_sleep;
    std::unique_ptr<AppExit> m_exit;
    std::shared_ptr<WindowGeometryStore> m_geometry;
    std::optional<WindowBrightness> m_brightness;
    bool m_showRequested = false;
};

} // namespace parcelo
