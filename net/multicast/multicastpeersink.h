#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace parcelo {

// Where the multicast listener hands the peers it hears: the nearby-devices registry
// implements it. An announcement alone is never trusted; the registry confirms it over
// HTTPS before it lists the peer.
class MulticastPeerSink
{
public:
    virtual ~MulticastPeerSink() = default;

    // While false the listener does not start and datagrams are ignored.
    virtual bool isDiscoverable() const = 0;
    // An exit announcement: drop the device listed at ip when its fingerprint matches
    // (ignoring case). Returns true when a device was removed.
    virtual bool removeAnnouncedDevice(const QString &ip, const QString &fingerprint) = 0;
    // A sighting of fingerprint by UDP; lists nothing by itself.
    virtual void markAnnounced(const QString &fingerprint) = 0;
    // Confirms the candidate with a HELLO to ip:port expecting fingerprint, and lists it
    // when that succeeds. Never throws.
    virtual QCoro::Task<> confirmAnnounced(QString ip, int port, QString fingerprint) = 0;
};

} // namespace parcelo
