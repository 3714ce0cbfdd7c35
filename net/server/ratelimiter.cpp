#include "net/server/ratelimiter.h"

#include <algorithm>

namespace parcelo {

RateLimiter::RateLimiter(int capacity, std::chrono::microseconds window, const Clock &clock)
    : m_capacity(capacity)
    , m_window(window)
    , m_clock(clock)
{
}

bool RateLimiter::tryAcquire(const QString &address)
{
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    const auto now = m_clock.now();

    // A bucket exactly two windows old stays; only older ones go.
    const auto maxAge = 2 * m_window;
    m_buckets.removeIf([&](const auto &entry) { return now - entry.value().lastRefill > maxAge; });

    TokenBucket bucket;
    const auto found = m_buckets.constFind(address);
    if (found == m_buckets.constEnd()) {
        bucket = TokenBucket {m_capacity, now};
    } else {
        bucket = found.value();
        const qint64 elapsed = duration_cast<microseconds>(now - bucket.lastRefill).count();
        // Whole tokens only; the fraction the division drops is lost, and while less than
        // one token has accrued lastRefill stays put so the elapsed time keeps counting.
        const qint64 added = qint64(m_capacity) * elapsed / qint64(m_window.count());
        if (added >= 1) {
            bucket = TokenBucket {
                int(std::clamp<qint64>(qint64(bucket.tokens) + added, 0, m_capacity)), now};
        }
    }
    if (bucket.tokens < 1) {
        m_buckets.insert(address, bucket);
        return false;
    }
    --bucket.tokens;
    m_buckets.insert(address, bucket);
    return true;
}

std::optional<TokenBucket> RateLimiter::bucket(const QString &address) const
{
    const auto found = m_buckets.constFind(address);
    if (found == m_buckets.constEnd())
        return std::nullopt;
    return found.value();
}

} // namespace parcelo
