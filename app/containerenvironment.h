#pragma once

#include "net/discovery/discoverycontext.h"
#include "net/mdns/mdnsregistry.h"
#include "net/multicast/multicastenvironment.h"
#include "net/nearby/nearbyenvironment.h"

namespace parcelo {

struct ContainerEntries;

// What the discovery services read of settings, identity, network and server, taken from
// the container's entries at the moment they ask, so they always see current values. The
// discovery services are made before the server and the send service: until those exist,
// the server counts as stopped and no session as busy.
class ContainerEnvironment final : public MulticastEnvironment,
                                   public NearbyEnvironment,
                                   public MdnsEnvironment,
                                   public DiscoveryContext
{
public:
    explicit ContainerEnvironment(const ContainerEntries &entries)
        : m_entries(entries)
    {
    }

    // MulticastEnvironment
    MulticastSettings multicastSettings() const override;
    QString ownFingerprint() const override;
    std::optional<int> runningServerPort() const override;

    // NearbyEnvironment
    bool isServerRunning() const override;
    bool isMulticastScanEnabled() const override;
    QSet<QString> busyFingerprints() const override;
    QStringList ownAddresses() const override;

    // MdnsEnvironment
    QString deviceName() const override;
    QStringList localIps() const override;

    // DiscoveryContext
    std::optional<RunningServerInfo> runningServer() const override;
    QString deviceNameSetting() const override;
    int portSetting() const override;

private:
    const ContainerEntries &m_entries;
};

} // namespace parcelo
