#pragma once

#include "ui/context/desktopshell.h"

namespace parcelo {

// The shell of a build without screens: every call only logs at FINE on "Shell", so a
// started process can be followed on the console with "-v".
class HeadlessDesktopShell : public DesktopShell
{
public:
    QCoro::Task<> initTray() override;
    QCoro::Task<> ensureWindowManager() override;
    WindowBrightness systemBrightness() const override;
    QCoro::Task<> setWindowBrightness(WindowBrightness brightness) override;
    QCoro::Task<> restoreWindow(std::shared_ptr<PersistenceService> persistence) override;
    QCoro::Task<> showWindow() override;
    QCoro::Task<> showAppWindow() override;
    void limitImageCache(qint64 bytes) override;
    void useDesktopPageTransition() override;
    bool isHomeMounted() const override { return true; }
    QCoro::Task<> syncWindowBrightness() override;
    void showInfoSnackBar(const QString &message) override;
    void showErrorSnackBar(const QString &message) override;
    void syncAutostartFromSettings() override;
    void registerSleepHandler() override;
};

} // namespace parcelo
