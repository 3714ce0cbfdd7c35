#pragma once

#include "net/discovery/discoverymdns.h"

namespace parcelo {

class MdnsService;

// Discovery's view of DNS-SD, served by the application's MdnsService.
class MdnsServiceControl final : public DiscoveryMdns
{
public:
    explicit MdnsServiceControl(MdnsService &mdns)
        : m_mdns(mdns)
    {
    }

    QCoro::Task<> ensureAdvertised(int port) override;
    QCoro::Task<> startBrowsing() override;
    QCoro::Task<> stopAdvertising() override;
    QCoro::Task<> stopBrowsing() override;

private:
    MdnsService &m_mdns;
};

} // namespace parcelo
