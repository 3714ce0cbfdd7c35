#pragma once

#include "net/nearby/nearbyprobeclient.h"

#include <functional>

namespace parcelo {

class DiscoveryClient;

// The registry's probes over the application's DiscoveryClient, which is rebuilt when
// the identity or the clients change: each request asks for the current one.
class DiscoveryClientProbes final : public NearbyProbeClient
{
public:
    explicit DiscoveryClientProbes(std::function<DiscoveryClient &()> client);

    QCoro::Task<std::optional<Device>> fetchInfo(
        QString ip, int port, std::optional<QString> expectedFingerprint) override;
    QCoro::Task<std::optional<Device>> hello(
        QString ip, int port, std::optional<QString> expectedFingerprint) override;

private:
    std::function<DiscoveryClient &()> m_client;
};

} // namespace parcelo
