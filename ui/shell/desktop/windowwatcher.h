#pragma once

#include "ui/shell/desktop/windowgeometry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class AppExit;
class PersistenceService;
class WindowControl;

// Start-up placement and the saving of the window's geometry in the preferences.
class WindowGeometryStore
{
public:
    explicit WindowGeometryStore(std::shared_ptr<PersistenceService> persistence);

    // Minimum size; the stored size at the stored position when that lies on a display,
    // else the default size, centred. Throws what the window throws.
    void restoreWindow(WindowControl &window) const;
    // Saves both when the position lies on a display, else nothing.
    void saveIfOnDisplay(const WindowControl &window, QPointF position, QSizeF size) const;

private:
    std::shared_ptr<PersistenceService> m_persistence;
};

// Watches the window for the whole life of the program: remembers moves and resizes (one
// save 300 ms after the last of a burst) and handles the close button: hide to the tray,
// or quit, as the "closeToTray" setting says.
class WindowWatcher : public QObject
{
    Q_OBJECT

public:
    struct Environment
    {
        // Read at each close request.
        std::function<bool()> closeToTray;
        // Whether a tray icon can bring a hidden window back. Without one, closing to the
        // tray minimises the window instead, so it stays reachable from the taskbar.
        std::function<bool()> trayAvailable;
        AppExit *exit = nullptr;
    };
    static constexpr std::chrono::milliseconds kPersistDelay {300};
    static constexpr std::chrono::milliseconds kCloseSaveLimit {250};

    WindowWatcher(WindowControl &window, std::shared_ptr<WindowGeometryStore> store,
        Environment environment, QObject *parent = nullptr);
    ~WindowWatcher() override;

    bool closing() const { return m_closing; }
    QCoro::Task<> handleClose();
    void schedulePersist();
    QCoro::Task<> persistDimensions();

private:
    void onMoved();
    void onResized();

    QPointer<WindowControl> m_window;
    std::shared_ptr<WindowGeometryStore> m_store;
    Environment m_environment;
    bool m_closing = false;
    QTimer m_persistTimer;
    std::optional<QPointF> m_lastPosition;
    std::optional<QSizeF> m_lastSize;
};

} // namespace parcelo
