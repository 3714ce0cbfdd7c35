#pragma once

#include "core/async/clock.h"
#include "net/nearby/nearbylimits.h"

#include <optional>

namespace parcelo {

// What the registry remembers of one fingerprint besides its entry: when it was last
// registered, heard by UDP or DNS-SD, and checked, and how many checks failed in a row.
struct DevicePresence
{
    using TimePoint = Clock::TimePoint;

    std::optional<TimePoint> lastSeen;
    std::optional<TimePoint> lastUdp;
    std::optional<TimePoint> lastMdns;
    std::optional<TimePoint> lastCheck;
    int failures = 0;

    // The later of the two announcement times.
    std::optional<TimePoint> lastAnnounced() const
    {
        if (lastUdp && lastMdns)
            return std::max(*lastUdp, *lastMdns);
        return lastUdp ? lastUdp : lastMdns;
    }

    bool isAnnouncedRecently(TimePoint now) const
    {
        const auto announced = lastAnnounced();
        return announced && now - *announced <= kAnnouncedRecently;
    }
};

} // namespace parcelo
