/*
 * Declares an adapter that implements NearbyProbeClient by calling a DiscoveryClient it does not
 * own. It holds only a reference, so the client must outlive it and every probe started through
 * it.
 */
#pragma once

#include "net/nearby/nearbyprobeclient.h"

namespace parcelo {

class DiscoveryClient;

// The registry's probes over the application's DiscoveryClient.
class DiscoveryClientProbes final : public NearbyProbeClient
{
public:
    explicit DiscoveryClientProbes(DiscoveryClient &client)
        : m_client(client)
    {
    }

    QCoro::Task<std::optional<Device>> fetchInfo(
        QString ip, int port, std::optional<QString> expectedFingerprint) override;
    QCoro::Task<std::optional<Device>> hello(
        QString ip, int port, std::optional<QString> expectedFingerprint) override;

private:
    DiscoveryClient &m_client;
};

} // namespace parcelo
