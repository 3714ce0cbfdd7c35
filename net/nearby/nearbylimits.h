#pragma once

#include "core/util/platform.h"

#include <chrono>

namespace parcelo {

// Probes in flight per pool (paired devices, known devices, one /24 network, the range).
inline constexpr int kProbePoolLimit = isDesktop() ? 85 : 64;
// Heartbeat checks in flight per pass.
inline constexpr int kHeartbeatLimit = isDesktop() ? 8 : 4;
// All /24 networks scanned side by side together stay near this many probes.
inline constexpr int kSideBySideProbeBudget = 256;

inline constexpr std::chrono::seconds kHeartbeatInterval {15};
inline constexpr std::chrono::seconds kHeartbeatRetryDelay {2};
// A device not seen for longer than this is stale.
inline constexpr std::chrono::seconds kStaleAfter {600};
// An announcement (UDP or DNS-SD) counts as recent for this long.
inline constexpr std::chrono::seconds kAnnouncedRecently {300};
// Checks of a recently announced device are spaced this far apart, of any other this far.
inline constexpr std::chrono::seconds kAnnouncedCheckSpacing {180};
inline constexpr std::chrono::seconds kCheckSpacing {30};
// Consecutive failed heartbeat checks before removal.
inline constexpr int kFailureLimitAnnounced = 2;
inline constexpr int kFailureLimit = 1;
// Presence pruning from sightings runs at most this often.
inline constexpr std::chrono::seconds kPresencePruneSpacing {30};
// A HELLO to the same address and port within this time is answered from the registry.
inline constexpr std::chrono::seconds kHelloReuse {5};
// Unforced refreshes of the known devices are this far apart at least.
inline constexpr std::chrono::seconds kRefreshSpacing {20};

// Probes per /24 network when a desktop scans networks networks side by side.
constexpr int subnetProbeLimit(int networks)
{
    const int share = kSideBySideProbeBudget / (networks < 1 ? 1 : networks);
    return share < 1 ? 1 : (share > kProbePoolLimit ? kProbePoolLimit : share);
}

} // namespace parcelo
