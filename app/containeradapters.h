#pragma once

#include "net/multicast/multicastpeersink.h"
#include "net/server/peerregistry.h"

namespace parcelo {

struct ContainerEntries;
class MdnsService;

// The registry as the multicast listener's peer sink. The listener is made before the
// registry (which announces through it), so this looks the registry up when called; until
// it exists, the device counts as discoverable and heard peers go nowhere.
class ContainerPeerSink final : public MulticastPeerSink
{
public:
    explicit ContainerPeerSink(const ContainerEntries &entries)
        : m_entries(entries)
    {
    }

    bool isDiscoverable() const override;
    bool removeAnnouncedDevice(const QString &ip, const QString &fingerprint) override;
    void markAnnounced(const QString &fingerprint) override;
    QCoro::Task<> confirmAnnounced(QString ip, int port, QString fingerprint) override;

private:
    const ContainerEntries &m_entries;
};

// DNS-SD as the server starts and stops it. Starting is not waited for: its failures stay
// inside the DNS-SD service, which logs them.
class ContainerDnsSd final : public DnsSdControl
{
public:
    explicit ContainerDnsSd(MdnsService &mdns)
        : m_mdns(mdns)
    {
    }

    void startAdvertising(int port) override;
    void startBrowsing() override;
    QCoro::Task<> stopAdvertising() override;
    QCoro::Task<> stopBrowsing() override;

private:
    MdnsService &m_mdns;
};

} // namespace parcelo
