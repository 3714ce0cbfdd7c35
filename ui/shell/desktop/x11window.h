#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

class QWindow;

namespace parcelo {

// One managed window as the window manager lists it (EWMH).
struct StackedWindow
{
    quint32 id = 0;
    quint32 pid = 0; // _NET_WM_PID, 0 when unknown
    // A normal application window or dialog: desktops, docks, menus, tooltips,
    // notifications and splash screens are not.
    bool normal = true;
    // Minimised (_NET_WM_STATE_HIDDEN): not on screen.
    bool hidden = false;
};

// What the window manager publishes about its windows. Either part may be missing.
struct X11Stacking
{
    // _NET_CLIENT_LIST_STACKING, bottom to top.
    std::optional<QList<StackedWindow>> bottomToTop;
    // _NET_ACTIVE_WINDOW (0: none).
    std::optional<StackedWindow> active;
};

// Whether window (of process pid) is the front-most: the top-most window on screen that
// is a normal one decides, and any window of this process counts as this program's (a
// dialog of ours in front still means "on top"). Without a stacking list the active
// window decides. No answer (nothing published): none.
std::optional<bool> isFrontMostInStacking(const X11Stacking &stacking, quint32 window, quint32 pid);

// True on the X11 platform (xcb) with a connection.
bool isX11();
// Reads the stacking of the X server the program talks to; none off X11.
std::optional<X11Stacking> readX11Stacking();
// Sets _GTK_THEME_VARIANT, which window managers read to draw a light or dark frame.
// Does nothing off X11 or before the window has a native handle.
void setX11ThemeVariant(QWindow &window, bool dark);

} // namespace parcelo
