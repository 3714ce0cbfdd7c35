#include "net/server/connectionshares.h"

#include <QHash>

namespace parcelo {

namespace {

const ConnectionStanding *longestIdle(
    const std::vector<ConnectionStanding> &open, const QString *onlyAddress)
{
    const ConnectionStanding *oldest = nullptr;
    for (const ConnectionStanding &c : open) {
        if (!c.idle || (onlyAddress && c.address != *onlyAddress))
            continue;
        if (!oldest || c.lastActivity < oldest->lastActivity)
            oldest = &c;
    }
    return oldest;
}

// Slower first: waiting for the peer before busy in a handler, then less progress, then
// older activity.
bool slowerThan(const ConnectionStanding &a, const ConnectionStanding &b)
{
    if (a.waitingForPeer != b.waitingForPeer)
        return a.waitingForPeer;
    if (a.progress != b.progress)
        return a.progress < b.progress;
    return a.lastActivity < b.lastActivity;
}

} // namespace

ConnectionAdmission admitConnection(const std::vector<ConnectionStanding> &open,
    const QString &address, const ConnectionShareLimits &limits)
{
    using Kind = ConnectionAdmission::Kind;
    QHash<QString, int> held;
    for (const ConnectionStanding &c : open)
        ++held[c.address];
    const int mine = held.value(address);

    if (mine >= limits.maxPerAddress) {
        if (const ConnectionStanding *own = longestIdle(open, &address))
            return {Kind::evict, own->key};
        return {Kind::refuse, nullptr};
    }
    if (int(open.size()) < limits.maxConnections)
        return {Kind::admit, nullptr};
    if (const ConnectionStanding *idle = longestIdle(open, nullptr))
        return {Kind::evict, idle->key};

    QString heaviest;
    int most = 0;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() < heaviest)) {
            heaviest = it.key();
            most = it.value();
        }
    }
    // Only a holder of more than the newcomer would then hold gives way, so two addresses
    // never take turns closing each other's connections.
    if (heaviest == address || most <= mine + 1)
        return {Kind::refuse, nullptr};
    const ConnectionStanding *slowest = nullptr;
    for (const ConnectionStanding &c : open) {
        if (c.address == heaviest && (!slowest || slowerThan(c, *slowest)))
            slowest = &c;
    }
    return {Kind::evict, slowest->key};
}

} // namespace parcelo
