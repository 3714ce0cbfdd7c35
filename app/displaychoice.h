#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace parcelo {

// How the program can show itself on this system.
enum class DisplayChoice {
    windowed, // a desktop session: the window and its screens
    headless, // a platform without a screen ("offscreen", "minimal"): engine only, for tests
    missing, // no desktop session at all
};

// From the toolkit's platform (the "-platform" argument, else QT_QPA_PLATFORM) and the
// session's display variables (DISPLAY, WAYLAND_DISPLAY).
DisplayChoice chooseDisplay(const QStringList &arguments, const QProcessEnvironment &environment);

// What a start without a desktop session prints before it ends.
inline constexpr char kNeedsDesktopMessage[]
    = "Parcelo needs a desktop session: no display was found (DISPLAY and WAYLAND_DISPLAY are "
      "unset).\n";

} // namespace parcelo
