// Token buckets on an injected clock: burst, whole-token refill, the kept lastRefill
// below one token, the purge after two windows, and independence of addresses.
#include "fakeclock.h"
#include "net/server/ratelimiter.h"

#include <gtest/gtest.h>

using namespace parcelo;
using namespace std::chrono;

namespace {

using test::FakeClock;

// One step: advance the clock, then ask for a token for an address.
struct Step
{
    microseconds advance;
    const char *address;
    bool allowed;
    int tokensAfter;
};

void runSteps(int capacity, const std::vector<Step> &steps)
{
    FakeClock clock;
    RateLimiter limiter(capacity, seconds(60), clock);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &s = steps[i];
        clock.advance(s.advance);
        SCOPED_TRACE(testing::Message() << "step " << i);
        EXPECT_EQ(limiter.tryAcquire(QString::fromLatin1(s.address)), s.allowed);
        EXPECT_EQ(limiter.bucket(QString::fromLatin1(s.address))->tokens, s.tokensAfter);
    }
}

TEST(RateLimiter, BucketArithmetic)
{
    // Pair limiter: 10 per 60 s, one token every 6 s.
    runSteps(10,
        {
            {0s, "a", true, 9},
            {1s, "a", true, 8}, // 10 * 1 s / 60 s = 0 whole tokens: nothing added
            {4999999us, "a", true, 7}, // 5.999999 s since the first: still nothing
            {1us, "a", true, 7}, // exactly 6 s: one token back, then taken
            {5999999us, "a", true, 6}, // one microsecond short of the next token
            {59s, "a", true, 9}, // 65 s: 10 tokens, capped at capacity
            {0s, "b", true, 9}, // another address has its own bucket
        });
}

TEST(RateLimiter, BurstThenOneTokenPerSecondOnTheInfoLimiter)
{
    FakeClock clock;
    RateLimiter limiter(60, seconds(60), clock);
    const QString ip = QStringLiteral("10.0.0.2");
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(limiter.tryAcquire(ip)) << i;
    clock.advance(milliseconds(999));
    EXPECT_FALSE(limiter.tryAcquire(ip));
    // A refused request keeps the old lastRefill, so the second keeps counting from it.
    EXPECT_EQ(limiter.bucket(ip)->lastRefill, clock.now() - milliseconds(999));
    clock.advance(milliseconds(1));
    EXPECT_TRUE(limiter.tryAcquire(ip));
    EXPECT_EQ(limiter.bucket(ip)->lastRefill, clock.now());
    EXPECT_FALSE(limiter.tryAcquire(ip));
}

TEST(RateLimiter, IdleBucketsArePurgedAfterTwoWindowsButNotAtExactlyTwo)
{
    FakeClock clock;
    RateLimiter limiter(20, seconds(60), clock);
    limiter.tryAcquire(QStringLiteral("old"));
    clock.advance(seconds(120));
    limiter.tryAcquire(QStringLiteral("other"));
    EXPECT_TRUE(limiter.bucket(QStringLiteral("old")).has_value()) << "exactly 120 s old stays";
    clock.advance(microseconds(1));
    limiter.tryAcquire(QStringLiteral("other"));
    EXPECT_FALSE(limiter.bucket(QStringLiteral("old")).has_value());
    EXPECT_EQ(limiter.bucketCount(), 1);
}

TEST(RateLimiter, EmptyBucketRefillsToFullAfterOneWindow)
{
    FakeClock clock;
    RateLimiter limiter(20, seconds(60), clock);
    const QString ip = QStringLiteral("x");
    for (int i = 0; i < 20; ++i)
        limiter.tryAcquire(ip);
    EXPECT_FALSE(limiter.tryAcquire(ip));
    clock.advance(seconds(60));
    EXPECT_TRUE(limiter.tryAcquire(ip));
    EXPECT_EQ(limiter.bucket(ip)->tokens, 19);
}

} // namespace
