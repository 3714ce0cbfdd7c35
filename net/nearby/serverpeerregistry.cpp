/*
 * Passes the server's questions and findings about peers on to the nearby-devices registry. It
 * holds that registry by reference and keeps no state of its own, so the registry must outlive it.
 */
#include "net/nearby/serverpeerregistry.h"

#include "net/nearby/nearbydevicesservice.h"

namespace parcelo {

bool ServerPeerRegistry::isDiscoverable() const
{
    return m_registry.isDiscoverable();
}

std::optional<Device> ServerPeerRegistry::deviceAt(const QString &ip) const
{
    return m_registry.deviceAt(ip);
}

QCoro::Task<std::optional<Device>> ServerPeerRegistry::probeAddress(
    QString ip, int port, std::optional<QString> expectedFingerprint)
{
    // Tested before a request goes out; a refused address gives the caller nullopt, with no reason
    // attached.
    if (!m_registry.isAllowedPeerTarget(ip))
        co_return std::nullopt;
    co_return co_await m_registry.probeAddress(ip, port, expectedFingerprint);
}

void ServerPeerRegistry::registerDevice(Device device)
{
    m_registry.registerDevice(std::move(device));
}

QCoro::Task<> ServerPeerRegistry::updatePairedAddress(
    QString fingerprint, QString alias, QString ip, int port)
{
    return m_registry.updatePairedAddress(
        std::move(fingerprint), std::move(alias), std::move(ip), port);
}

} // namespace parcelo
