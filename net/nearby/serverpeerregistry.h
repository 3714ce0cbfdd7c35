#pragma once

#include "net/server/peerregistry.h"

namespace parcelo {

class NearbyDevicesService;

// What the info and hello routes feed, served by the nearby-devices registry. The probe
// back of an announcing /info caller goes only to a private address that is not this
// machine's own, since the caller names it.
class ServerPeerRegistry final : public PeerRegistry
{
public:
    explicit ServerPeerRegistry(NearbyDevicesService &registry)
        : m_registry(registry)
    {
    }

    bool isDiscoverable() const override;
    std::optional<Device> deviceAt(const QString &ip) const override;
    QCoro::Task<std::optional<Device>> probeAddress(
        QString ip, int port, std::optional<QString> expectedFingerprint) override;
    void registerDevice(Device device) override;
    QCoro::Task<> updatePairedAddress(
        QString fingerprint, QString alias, QString ip, int port) override;

private:
    NearbyDevicesService &m_registry;
};

} // namespace parcelo
