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
        RunOffscreen, // no display: run on the offscreen platform, without a window
        Refuse, // no display: say so and end with kNoDesktopSessionExitCode
    };
    Action action = Action::UseDesktop;
    // One line for the console; empty when there is nothing to say.
    QString note;
};

// The decision, from the process environment and the command line. A platform the user
// chose (QT_QPA_PLATFORM, "-platform") and a display that is named (DISPLAY,
// WAYLAND_DISPLAY) are used as they are. Without either, the program runs headless on the
// offscreen platform while it has no screens; the screens switch this one place to Refuse.
DisplayDecision decideDisplay(const QProcessEnvironment &environment, const QStringList &arguments);

} // namespace parcelo
