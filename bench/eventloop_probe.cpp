// eventloop_probe WINDOW INTERVAL_MS OUT: how long a window's program takes to answer a
// _NET_WM_PING, the question a window manager asks to learn whether a program still
// responds. The program answers it from its UI thread's event loop, on the same path as
// a key press, so the time to the answer is the time the loop was busy elsewhere (plus a
// round trip through the X server). One ping at a time, the next INTERVAL_MS after an
// answer, until SIGTERM or SIGINT; every answer is one line "SENT LATENCY" in OUT (SENT:
// the wall clock in seconds when the ping went out, LATENCY in ms), and a ping still
// unanswered at the end is written with the word "pending". A stall of S ms shows as an
// answer between S - INTERVAL_MS and S ms late. The inbox bench runs it from outside the
// program: nothing in the program is changed for it.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

double seconds(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    if (!reply) {
        std::fprintf(stderr, "eventloop_probe: cannot intern %s\n", name);
        std::exit(1);
    }
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

constexpr uint32_t kMagic = 0x70726f62; // tells our pings' answers from the window manager's

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: eventloop_probe WINDOW INTERVAL_MS OUT\n");
        return 2;
    }
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const double intervalMs = std::strtod(argv[2], nullptr);
    std::FILE *out = std::fopen(argv[3], "w");
    if (!window || intervalMs <= 0 || !out) {
        std::fprintf(stderr, "eventloop_probe: bad arguments or cannot write %s\n", argv[3]);
        return 2;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "eventloop_probe: cannot connect to the X server\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");
    // The answer goes to the root window, for whoever listens to its changes (Qt's answer)
    // or to its children's (the answer the window manager standard asks for).
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    pollfd fd {xcb_get_file_descriptor(c), POLLIN, 0};
    uint32_t seq = 0;
    while (!g_stop) {
        ++seq;
        xcb_client_message_event_t ev {};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = protocols;
        ev.data.data32[0] = ping;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        ev.data.data32[2] = window;
        ev.data.data32[3] = kMagic;
        ev.data.data32[4] = seq;
        const double sentWall = seconds(CLOCK_REALTIME);
        const double sent = seconds(CLOCK_MONOTONIC);
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
        xcb_flush(c);
        bool answered = false;
        while (!answered && !g_stop) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e);
                    answered = answered
                        || (m->type == protocols && m->data.data32[0] == ping
                            && m->data.data32[3] == kMagic && m->data.data32[4] == seq);
                }
                std::free(e);
            }
            if (xcb_connection_has_error(c)) {
                std::fprintf(stderr, "eventloop_probe: the X connection broke\n");
                return 1;
            }
            if (answered)
                std::fprintf(out, "%.6f %.3f\n", sentWall, (seconds(CLOCK_MONOTONIC) - sent) * 1e3);
            else if (poll(&fd, 1, 100) < 0 && errno != EINTR)
                return 1;
        }
        if (!answered) {
            std::fprintf(
                out, "%.6f %.3f pending\n", sentWall, (seconds(CLOCK_MONOTONIC) - sent) * 1e3);
            break;
        }
        const auto pauseNs = static_cast<long long>(intervalMs * 1e6);
        const timespec pause {time_t(pauseNs / 1000000000), long(pauseNs % 1000000000)};
        nanosleep(&pause, nullptr);
    }
    std::fclose(out);
    xcb_disconnect(c);
    return 0;
}
