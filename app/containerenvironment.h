#pragma once

#include "net/discovery/discoverycontext.h"
#include "net/mdns/mdnsregistry.h"
#include "net/multicast/multicastenvironment.h"
#include "net/nearby/nearbyenvironment.h"

namespace parcelo {

class AppContainer;

// What the discovery services read of settings, identity, network and server, taken from
// the container at the moment they ask, so they always see current values. Reading never
// creates the server: a server not made yet counts as stopped.
class ContainerEnvironment final : public MulticastEnvironment,
                                   public NearbyEnvironment,
                                   public MdnsEnvironment,
                                   public DiscoveryContext
{
public:
    explicit ContainerEnvironment(AppContainer &container)
        : m_container(container)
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
    AppContainer &m_container;
};

} // namespace parcelo
