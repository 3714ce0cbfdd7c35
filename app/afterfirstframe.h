#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>

namespace parcelo {

class AppContainer;
class LocaleSettings;
class ShellHost;

// Launch at login is brought in line with the setting this long after the start-up scan.
inline constexpr std::chrono::milliseconds kAutostartSyncDelay {2000};

// The second half of start-up, run once the first frame is up: network view, server,
// the port-migration notice, the first scan, launch at login, the sleep handler. The
// home screen runs it; a build without screens runs it as soon as the event loop starts.
class AfterFirstFrame
{
public:
    AfterFirstFrame(AppContainer &container, ShellHost &shell, const LocaleSettings &locales);
    ~AfterFirstFrame();

    // Never throws: each step's failure is logged (and shown when it concerns the user).
    QCoro::Task<> run();
    bool isDone() const { return m_done; }

private:
    QCoro::Task<> startupSteps();
    // The root view's duty while there are no screens: every change of the local
    // network restarts discovery (announcements, listener, DNS-SD, scans).
    void restartDiscoveryOnNetworkChange();

    AppContainer &m_container;
    ShellHost &m_shell;
    const LocaleSettings &m_locales;
    std::unique_ptr<QTimer> m_autostartTimer;
    int m_networkListener = 0;
    bool m_done = false;
};

} // namespace parcelo
