#pragma once

#include "core/async/clock.h"
#include "net/server/tokenbucket.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

namespace parcelo {

// Per-address token buckets: a full bucket allows a burst of `capacity` requests, and
// tokens come back in whole units at capacity per window. Buckets untouched for two
// windows are dropped. Runs on a monotonic clock so that a wall-clock change can neither
// lock peers out nor refill every bucket at once.
class RateLimiter
{
public:
    explicit RateLimiter(int capacity, std::chrono::microseconds window = std::chrono::seconds(60),
        const Clock &clock = Clock::system());

    // True when a request from this address may proceed (one token is taken).
    bool tryAcquire(const QString &address);

    int capacity() const { return m_capacity; }
    std::optional<TokenBucket> bucket(const QString &address) const;
    qsizetype bucketCount() const { return m_buckets.size(); }

private:
    int m_capacity;
    std::chrono::microseconds m_window;
    const Clock &m_clock;
    QHash<QString, TokenBucket> m_buckets;
};

} // namespace parcelo
