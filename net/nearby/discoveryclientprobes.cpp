/*
 * Passes both probes on to DiscoveryClient, adding a fixed announce=false to fetchInfo and moving
 * the fingerprint to the front for hello, whose parameter order differs from the interface's.
 */
#include "net/nearby/discoveryclientprobes.h"

#include "net/discovery/discoveryclient.h"

namespace parcelo {

QCoro::Task<std::optional<Device>> DiscoveryClientProbes::fetchInfo(
    QString ip, int port, std::optional<QString> expectedFingerprint)
{
    return m_client.fetchInfo(
        /*announce=*/false, std::move(ip), port, std::move(expectedFingerprint));
}

QCoro::Task<std::optional<Device>> DiscoveryClientProbes::hello(
    QString ip, int port, std::optional<QString> expectedFingerprint)
{
    return m_client.hello(std::move(expectedFingerprint), std::move(ip), port);
}

} // namespace parcelo
