#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace parcelo {

// Exit code when the program needs a desktop session and none can be reached.
inline constexpr int kNoDesktopSessionExitCode = 1;

// What start-up does about the desktop session, decided before the UI toolkit starts (the
// toolkit aborts when it cannot reach the display it was told to use).
struct DisplayDecision
{
    enum class Action {
        UseDesktop, // start the toolkit as it is configured
        Refuse, // no display: say so and end with kNoDesktopSessionExitCode
    };
    Action action = Action::UseDesktop;
    // One line for the console; empty when there is nothing to say.
    QString note;
};

// The decision, from the process environment and the command line. The toolkit's platform
// ("-platform", else QT_QPA_PLATFORM, a ';' list tried in order) is used when it can run:
// "xcb" needs DISPLAY, "wayland" needs WAYLAND_DISPLAY, any other platform draws by itself
// ("offscreen" and "minimal" run the program without a window, as the tests do). Without
// a platform a named display (DISPLAY, WAYLAND_DISPLAY) is used. Otherwise: Refuse.
DisplayDecision decideDisplay(const QProcessEnvironment &environment, const QStringList &arguments);

} // namespace parcelo
