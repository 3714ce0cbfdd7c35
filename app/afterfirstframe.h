#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace parcelo {

class AppContainer;
class LocaleSettings;
class DesktopShell;

// The second half of start-up for a program without screens (no display): the home
// screen's steps (runHomeStartupSteps: network view, server, the port-migration notice,
// the first scan, launch at login) on the headless shell, then the sleep handler, run as
// soon as the event loop starts. It also keeps the root view's duty of restarting
// discovery on every network change.
class AfterFirstFrame
{
public:
    AfterFirstFrame(AppContainer &container, DesktopShell &shell, const LocaleSettings &locales);
    ~AfterFirstFrame();

    // Never throws: each step's failure is logged (and shown when it concerns the user).
    QCoro::Task<> run();
    bool isDone() const { return m_done; }

private:
    class Environment;

    // Every change of the local network restarts discovery (announcements, listener,
    // DNS-SD, scans).
    void restartDiscoveryOnNetworkChange();

    AppContainer &m_container;
    DesktopShell &m_shell;
    const LocaleSettings &m_locales;
    std::unique_ptr<QTimer> m_autostartTimer;
    int m_networkListener = 0;
    bool m_done = false;
};

} // namespace parcelo
