#pragma once

#include "core/async/clock.h"

#include <QString>
#include <vector>

namespace parcelo {

// How far one open connection has got, as the admission of a new one weighs it.
struct ConnectionStanding
{
    const void *key = nullptr; // names the connection in the decision
    QString address; // the peer's IP address
    // Waiting for a request and holding none: the cheapest to close.
    bool idle = false;
    Clock::TimePoint lastActivity {};
    // Waiting for the peer's bytes (a header, a body), not for this device's handler.
    bool waitingForPeer = false;
    // Bytes per second the peer sent in its current phase (lower is slower).
    double progress = 0;
};

struct ConnectionShareLimits
{
    int maxConnections = 128;
    // One address never holds more than this, so one host cannot lock the others out.
    int maxPerAddress = 16;
};

// What to do with a new connection: take it, take it after closing victim, or refuse it.
struct ConnectionAdmission
{
    enum class Kind { admit, evict, refuse };
    Kind kind = Kind::admit;
    const void *victim = nullptr;

    bool operator==(const ConnectionAdmission &) const = default;
};

// The decision for a new connection from address among the open ones:
// - an address at its share may only replace one of its own idle connections;
// - under the cap every other one is taken;
// - at the cap the longest-idle connection makes room; failing that, when the address
//   holding the most connections holds more than the newcomer's would after admission,
//   its slowest connection (slowest among those waiting for their peer first) makes room;
// - otherwise the new connection is refused.
ConnectionAdmission admitConnection(const std::vector<ConnectionStanding> &open,
    const QString &address, const ConnectionShareLimits &limits);

} // namespace parcelo
