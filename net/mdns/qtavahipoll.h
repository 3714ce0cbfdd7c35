#pragma once

#include <avahi-common/watch.h>

namespace parcelo {

// Runs Avahi's I/O and timers on the Qt event loop: each watch is a pair of socket
// notifiers, each timeout a single-shot timer. Must be used on the thread that owns the
// event loop; outlives every Avahi client made with it.
class QtAvahiPoll
{
public:
    QtAvahiPoll();
    QtAvahiPoll(const QtAvahiPoll &) = delete;
    QtAvahiPoll &operator=(const QtAvahiPoll &) = delete;

    const AvahiPoll *poll() const { return &m_poll; }

private:
    AvahiPoll m_poll;
};

} // namespace parcelo
