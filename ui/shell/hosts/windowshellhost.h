#pragma once

#include "ui/shell/hosts/shellhost.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>

namespace parcelo {

class SystemAppearance;
class UiContext;

// The shell of the windowed program: the one window, its notices on the navigator and the
// system's brightness. Start-up talks to it before the window exists; what it asked for
// (showing the window) is applied when the UI attaches. Tray, window geometry and
// appearance, launch at login and sleep are the desktop integration's: until it exists
// those calls only log, and without a tray the window is always shown, so the program
// never becomes unreachable.
class WindowShellHost : public QObject, public ShellHost
{
    Q_OBJECT

public:
    WindowShellHost();
    ~WindowShellHost() override;

    // The UI is up: shows the window unless start-up asked for a hidden start and a tray
    // can bring it back.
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
    void registerSleepHandler() override;

    // Whether the window is shown, not minimised and has the focus.
    bool isWindowInFront() const;

private:
    SystemAppearance *m_system;
    QPointer<UiContext> m_ui;
    QPointer<QQuickWindow> m_window;
    std::shared_ptr<PersistenceService> m_persistence;
    bool m_showRequested = false;
};

} // namespace parcelo
