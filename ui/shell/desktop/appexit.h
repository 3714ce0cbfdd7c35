#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <chrono>
#include <functional>

namespace parcelo {

class WindowControl;

// Quitting in order, once: the window hides, the open dialogs end without an answer, the
// tray icon goes and the exit announcement is sent (both at once, waited for 400 ms at
// most), then the window is destroyed and the process ends with code 0. A second quit
// returns at once.
class AppExit
{
public:
    struct Steps
    {
        // The window; none when it does not exist (yet).
        std::function<WindowControl *()> window;
        std::function<void()> removeTray;
        std::function<QCoro::Task<>()> announceExit;
        // Ends the event loop with the code; default QCoreApplication::exit.
        std::function<void(int)> endProcess;
        // Ends the open dialogs, sheets and pages without an answer, so that the code
        // waiting for them ends before the process does; none: nothing to end.
        std::function<void()> endDialogs;
    };
    static constexpr std::chrono::milliseconds kCleanupLimit {400};

    explicit AppExit(Steps steps);

    // alreadyHidden: the close handling hid the window before.
    QCoro::Task<> exitApp(bool alreadyHidden = false);
    bool exitRequested() const { return m_exitRequested; }
    // The exit announcement was sent by someone else (the system's quit request): the
    // quit that follows only removes the tray icon and ends.
    QCoro::Task<> exitAfterAnnouncement();

private:
    QCoro::Task<> run(bool alreadyHidden, bool announce);

    Steps m_steps;
    bool m_exitRequested = false;
};

} // namespace parcelo
