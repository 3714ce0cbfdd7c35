#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

namespace parcelo {

// Launch at login is brought in line with the setting this long after the start-up scan.
inline constexpr std::chrono::milliseconds kAutostartSyncDelay {2000};

// What the second half of start-up does its work with: the home screen's window, network,
// server and scans, and its notices.
class HomeStartupEnvironment
{
public:
    virtual ~HomeStartupEnvironment() = default;

    // Whether the home screen is still shown; checked before each step that touches it.
    virtual bool isMounted() const = 0;
    // The native window's appearance follows the theme's brightness.
    virtual QCoro::Task<> syncWindowBrightness() = 0;
    // Reads the local addresses again (installing the change listener once).
    virtual QCoro::Task<> refreshNetworkState() = 0;
    // Starts the peer server from the settings; throws when it cannot.
    virtual QCoro::Task<> startServer() = 0;
    // Whether this start moved the stored port from the former default.
    virtual bool portMigrated() const = 0;
    virtual QString portMigratedNotice() const = 0;
    virtual void showInfoSnackBar(const QString &text) = 0;
    virtual void showErrorSnackBar(const QString &text) = 0;
    // The scan right after the server started: announcements and DNS-SD, no subnet probes.
    virtual QCoro::Task<> smartScanAfterRestart() = 0;
    // Applies launch at login kAutostartSyncDelay from now; nobody waits for it.
    virtual void scheduleAutostartSync() = 0;
};

// The ordered steps after the first frame: window appearance, network refresh, then (only
// while the home screen is shown) the server start with an error notice on failure, the
// port-migration notice, the first scan, and the delayed launch-at-login sync. Never
// throws: the server's failure is shown, the others are handled where they happen.
QCoro::Task<> runHomeStartupSteps(std::shared_ptr<HomeStartupEnvironment> environment);

} // namespace parcelo
