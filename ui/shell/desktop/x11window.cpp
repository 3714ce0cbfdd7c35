/*
 * Reads from the X server, over the xcb connection Qt already holds, which windows the window
 * manager lists and which one is active, and decides from that whether this program is in front.
 * readX11Stacking sends the property requests and packs the replies into an X11Stacking;
 * isFrontMostInStacking then works on that value alone, with no X calls. setX11ThemeVariant goes
 * the other way and writes one property on one window. Without a connection, reading gives no
 * value and writing does nothing.
 */
#include "ui/shell/desktop/x11window.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace parcelo {

std::optional<bool> isFrontMostInStacking(const X11Stacking &stacking, quint32 window, quint32 pid)
{
    // A pid of 0 means unknown, so it must not be compared: otherwise each window without
    // _NET_WM_PID would count as ours.
    const auto ours
        = [&](const StackedWindow &w) { return w.id == window || (pid && w.pid == pid); };
    if (stacking.bottomToTop) {
        const QList<StackedWindow> &list = *stacking.bottomToTop;
        // The list runs bottom to top, so it is walked backwards and the first shown, normal
        // window settles the answer. With [ours, other, ours but hidden] the hidden one is skipped
        // and "other" gives false.
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if (it->hidden || !it->normal)
                continue;
            return ours(*it);
        }
        // A list with no such window is still an answer; the active window is not consulted.
        return false;
    }
    // An id of 0 says that no window is active, which is a plain false and not "unknown".
    if (stacking.active)
        return stacking.active->id != 0 && ours(*stacking.active);
    return std::nullopt;
}

namespace {

xcb_connection_t *connection()
{
    // qGuiApp is null before the application object exists, and nativeInterface gives null on
    // other platforms.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeDeleter
{
    // xcb allocates replies with malloc, so they need free and not delete.
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 asks the server to create a missing atom, so XCB_ATOM_NONE here means that the request
    // itself failed. Each call waits for its reply.
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_get_property_cookie_t askProperty(
    xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    // Only sends the request; the reply is fetched later through the cookie. The length counts
    // 32-bit units, so up to 4096 values come back.
    return xcb_get_property(c, 0, window, property, type, 0, 4096);
}

// The 32-bit values of a property, or none when it is not set.
std::optional<QList<quint32>> values32(xcb_connection_t *c, xcb_get_property_cookie_t cookie)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr));
    // A property that is set but empty passes this test and gives an empty list, which
    // readX11Stacking tells apart from an unset one.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32)
        return std::nullopt;
    const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return QList<quint32>(data, data + count);
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

bool isX11()
{
    return connection() != nullptr;
}

std::optional<X11Stacking> readX11Stacking()
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootWindow(c);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_atom_t stackingAtom = atom(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t activeAtom = atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_atom_t typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t stateAtom = atom(c, "_NET_WM_STATE");
    const xcb_atom_t hiddenAtom = atom(c, "_NET_WM_STATE_HIDDEN");
    const xcb_atom_t normalAtom = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t dialogAtom = atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");

    const auto stackingCookie = askProperty(c, root, stackingAtom, XCB_ATOM_WINDOW);
    const auto activeCookie = askProperty(c, root, activeAtom, XCB_ATOM_WINDOW);
    const std::optional<QList<quint32>> ids = values32(c, stackingCookie);
    const std::optional<QList<quint32>> active = values32(c, activeCookie);

    // Every window's properties asked at once, then read: one round trip for the lot.
    QList<quint32> windows = ids.value_or(QList<quint32>());
    // The active window goes to the end of the list, so the loops below describe it like the
    // others. With five listed windows it is the sixth entry, even if it is also among the five.
    if (active && !active->isEmpty())
        windows.append(active->constFirst());
    struct Cookies
    {
        xcb_get_property_cookie_t pid, type, state;
    };
    QList<Cookies> cookies;
    for (const quint32 id : windows) {
        // Entry i belongs to windows[i]; the reading loop relies on the two lists running in step.
        cookies.append({askProperty(c, id, pidAtom, XCB_ATOM_CARDINAL),
            askProperty(c, id, typeAtom, XCB_ATOM_ATOM),
            askProperty(c, id, stateAtom, XCB_ATOM_ATOM)});
    }
    QList<StackedWindow> described;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // Properties that are unset or cannot be read leave the defaults in place: pid 0, normal
        // and not hidden.
        StackedWindow w;
        w.id = windows[i];
        if (const auto pid = values32(c, cookies[i].pid); pid && !pid->isEmpty())
            w.pid = pid->constFirst();
        if (const auto types = values32(c, cookies[i].type); types && !types->isEmpty()) {
            // The first type the window manager knows counts; ours are all known.
            const quint32 type = types->constFirst();
            w.normal = type == normalAtom || type == dialogAtom;
        }
        if (const auto states = values32(c, cookies[i].state))
            w.hidden = states->contains(hiddenAtom);
        described.append(w);
    }

    X11Stacking stacking;
    // Cuts off the active window appended above.
    if (ids)
        stacking.bottomToTop = described.mid(0, ids->size());
    if (active)
        stacking.active = active->isEmpty() ? StackedWindow {} : described.constLast();
    return stacking;
}

void setX11ThemeVariant(QWindow &window, bool dark)
{
    xcb_connection_t *c = connection();
    // The handle is checked first because winId() would otherwise create the native window.
    if (!c || !window.handle())
        return;
    const xcb_atom_t variant = atom(c, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray value = dark ? QByteArrayLiteral("dark") : QByteArrayLiteral("light");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
        variant, utf8, 8, static_cast<uint32_t>(value.size()), value.constData());
    // No reply is awaited here, so without a flush the request could stay in xcb's buffer.
    xcb_flush(c);
}

} // namespace parcelo
