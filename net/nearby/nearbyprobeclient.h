#pragma once

#include "core/records/device.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace parcelo {

// The two confirming requests as the registry uses them: GET /info (without asking to be
// probed back) and POST /hello. Each answers the peer as a device, or nothing after any
// failure, and never throws. The application forwards to the current DiscoveryClient.
class NearbyProbeClient
{
public:
    virtual ~NearbyProbeClient() = default;
    virtual QCoro::Task<std::optional<Device>> fetchInfo(
        QString ip, int port, std::optional<QString> expectedFingerprint)
        = 0;
    virtual QCoro::Task<std::optional<Device>> hello(
        QString ip, int port, std::optional<QString> expectedFingerprint)
        = 0;
};

} // namespace parcelo
