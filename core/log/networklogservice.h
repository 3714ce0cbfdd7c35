#pragma once

#include "core/async/clock.h"
#include "core/log/logger.h"
#include "core/log/loglines.h"
#include "core/records/logentry.h"
#include "core/state/statenotifier.h"

#include <memory>
#include <vector>

namespace parcelo {

// The network log keeps this many lines, the newest ones; older lines are dropped.
inline constexpr std::size_t kNetworkLogCapacity = 300;

// Oldest first, newest last. Every change is a new list object, so watchers are told of
// every added line, also of a repeated text; a new line copies none of the others.
using NetworkLogList = std::shared_ptr<const LogLines>;

// The in-memory log of peer events that the log screen shows and copies. Each line is
// also written at INFO on the "Network" logger.
class NetworkLogService : public StateNotifier<NetworkLogList>
{
public:
    // Each line is stamped with the clock's wall time, in local time.
    explicit NetworkLogService(const Clock &clock = Clock::system());

    // Callers prefix the channel ("[TCP]", "[UDP]", "[mDNS]", "[Scan]", "[STATS]") and
    // escape peer text with escapeForLog; any control character left is escaped here too,
    // so a line never holds a raw line break.
    void addLog(const QString &text);
    void clear();

private:
    const Clock &m_clock;
    Logger m_logger;
};

} // namespace parcelo
