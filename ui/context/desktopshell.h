#pragma once

#include "ui/context/windowbrightness.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace parcelo {

class PersistenceService;

// What start-up and the after-first-frame steps need of the desktop shell: tray, main
// window and notices. The windowed program implements it on its window and navigator;
// a program without a display uses the headless one.
class DesktopShell
{
public:
    virtual ~DesktopShell() = default;

    // Makes the tray icon and menu anew. May throw; start-up logs it and goes on.
    virtual QCoro::Task<> initTray() = 0;
    virtual QCoro::Task<> ensureWindowManager() = 0;
    virtual WindowBrightness systemBrightness() const = 0;
    virtual QCoro::Task<> setWindowBrightness(WindowBrightness brightness) = 0;
    // Minimum size, stored size and position; may throw (start-up then stops).
    virtual QCoro::Task<> restoreWindow(std::shared_ptr<PersistenceService> persistence) = 0;
    virtual QCoro::Task<> showWindow() = 0;
    // Brings the window back: restored, shown, focused, back in the taskbar.
    virtual QCoro::Task<> showAppWindow() = 0;
    virtual void limitImageCache(qint64 bytes) = 0;
    virtual void useDesktopPageTransition() = 0;

    // After the first frame. A notice is shown only while the home screen is mounted.
    virtual bool isHomeMounted() const = 0;
    virtual QCoro::Task<> syncWindowBrightness() = 0;
    virtual void showInfoSnackBar(const QString &message) = 0;
    virtual void showErrorSnackBar(const QString &message) = 0;
    virtual void syncAutostartFromSettings() = 0;
    // Adds or removes the program's launch at login (the Settings switch): false when the
    // system refused. Hosts without launch at login change nothing and answer true.
    virtual QCoro::Task<bool> applyAutostart(bool enabled)
    {
        Q_UNUSED(enabled);
        co_return true;
    }
    virtual void registerSleepHandler() = 0;
};

} // namespace parcelo
