#pragma once

#include <QCoro/QCoroTask>

namespace parcelo {

// What discovery restarts and scans ask of DNS-SD advertising and browsing.
class DiscoveryMdns
{
public:
    virtual ~DiscoveryMdns() = default;
    virtual QCoro::Task<> ensureAdvertised(int port) = 0;
    virtual QCoro::Task<> startBrowsing() = 0;
    virtual QCoro::Task<> stopAdvertising() = 0;
    virtual QCoro::Task<> stopBrowsing() = 0;
};

} // namespace parcelo
