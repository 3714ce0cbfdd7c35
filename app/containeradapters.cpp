/*
 * Adapters that join services made at different points of the container's build. The peer sink
 * looks up the registry at each call, as multicast gets the sink before the registry exists; the
 * DNS-SD adapter forwards to the mDNS service.
 */
#include "app/containeradapters.h"

#include "app/containerentries.h"
#include "core/async/rundetached.h"
#include "net/mdns/mdnsservice.h"
#include "net/nearby/nearbydevicesservice.h"

namespace parcelo {

namespace {

const Logger &mdnsLogger()
{
    static const Logger logger(QStringLiteral("Mdns"));
    return logger;
}

} // namespace

bool ContainerPeerSink::isDiscoverable() const
{
    // Counts as discoverable while there is no registry yet.
    return !m_entries.nearbyDevices || m_entries.nearbyDevices->isDiscoverable();
}

bool ContainerPeerSink::removeAnnouncedDevice(const QString &ip, const QString &fingerprint)
{
    return m_entries.nearbyDevices
        && m_entries.nearbyDevices->removeAnnouncedDevice(ip, fingerprint);
}

void ContainerPeerSink::markAnnounced(const QString &fingerprint)
{
    if (m_entries.nearbyDevices)
        m_entries.nearbyDevices->markAnnounced(fingerprint);
}

QCoro::Task<> ContainerPeerSink::confirmAnnounced(QString ip, int port, QString fingerprint)
{
    // Without a registry the task finishes at once and confirms nothing.
    if (NearbyDevicesService *registry = m_entries.nearbyDevices.get())
        co_await registry->confirmAnnounced(std::move(ip), port, std::move(fingerprint));
}

void ContainerDnsSd::startAdvertising(int port)
{
    // Returns without waiting, and the detached task gets the Mdns logger; the stop calls below
    // are awaited instead.
    runDetached(m_mdns.ensureAdvertised(port), mdnsLogger());
}

void ContainerDnsSd::startBrowsing()
{
    runDetached(m_mdns.startBrowsing(), mdnsLogger());
}

QCoro::Task<> ContainerDnsSd::stopAdvertising()
{
    co_await m_mdns.stopAdvertising();
}

QCoro::Task<> ContainerDnsSd::stopBrowsing()
{
    co_await m_mdns.stopBrowsing();
}

} // namespace parcelo
