// Who gets a connection slot when peers compete for them, and when a slow request body is
// closed. Pure decisions on virtual time.
#include "fakeclock.h"
#include "net/server/connectionshares.h"
#include "net/server/progresswatch.h"

#include <gtest/gtest.h>
#include <string>

using namespace parcelo;
using namespace std::chrono_literals;

namespace {

using Kind = ConnectionAdmission::Kind;

// Connections in a table: a letter is the address, then i (idle) / w (waiting for its peer)
// / b (busy in a handler), then its progress in bytes per second; age orders lastActivity.
struct Open
{
    const char *address;
    char state;
    double progress;
    int age; // seconds since its last activity
};

TEST(ConnectionShares, AdmissionTable)
{
    // Six connections in total, three per address.
    const ConnectionShareLimits limits {6, 3};
    struct Case
    {
        const char *what;
        std::vector<Open> open;
        const char *newcomer;
        Kind kind;
        // Also fixes the expected choice among equals: in the last case all three connections of
        // "a" are alike and the first is taken.
        int victim; // index into open, -1 for none
    };
    // At the cap an idle connection goes first, whoever holds it. Otherwise the heaviest address
    // pays, but only if it holds more than the newcomer would after admission. With a holding 3
    // and b holding 1, b would reach 2, and 3 > 2 evicts; with a holding 2 and c holding 1, c
    // would also reach 2, so c is refused.
    const std::vector<Case> cases {
        {"room left", {{"a", 'w', 10, 1}, {"b", 'w', 10, 1}}, "c", Kind::admit, -1},
        {"an address at its share is refused",
            {{"a", 'w', 10, 1}, {"a", 'w', 10, 1}, {"a", 'b', 0, 1}}, "a", Kind::refuse, -1},
        {"an address at its share replaces its own idle one",
            {{"a", 'w', 10, 1}, {"a", 'i', 0, 5}, {"a", 'i', 0, 9}}, "a", Kind::evict, 2},
        {"at the cap the longest-idle one makes room",
            {{"a", 'w', 1, 1}, {"a", 'w', 1, 1}, {"b", 'i', 0, 3}, {"b", 'w', 1, 1},
                {"c", 'i', 0, 8}, {"c", 'w', 1, 1}},
            "d", Kind::evict, 4},
        {"at the cap the heaviest address gives its slowest waiting connection",
            {{"a", 'b', 0, 9}, {"a", 'w', 50, 1}, {"a", 'w', 2, 1}, {"b", 'w', 1, 1},
                {"b", 'w', 0, 1}, {"c", 'w', 0, 1}},
            "d", Kind::evict, 2},
        {"busy connections go only when none of the heaviest waits for its peer",
            {{"a", 'b', 0, 2}, {"a", 'b', 0, 9}, {"a", 'b', 0, 4}, {"b", 'w', 0, 1},
                {"b", 'w', 0, 1}, {"c", 'w', 0, 1}},
            "d", Kind::evict, 1},
        {"equal holders do not take turns",
            {{"a", 'w', 0, 1}, {"a", 'w', 0, 1}, {"b", 'w', 0, 1}, {"b", 'w', 0, 1},
                {"c", 'w', 0, 1}, {"c", 'w', 0, 1}},
            "c", Kind::refuse, -1},
        {"one more than the newcomer's after admission is not enough",
            {{"a", 'w', 0, 1}, {"a", 'w', 0, 1}, {"b", 'w', 0, 1}, {"b", 'w', 0, 1},
                {"c", 'w', 0, 1}, {"d", 'w', 0, 1}},
            "c", Kind::refuse, -1},
        {"a light address takes from the heaviest at the cap",
            {{"a", 'w', 0, 1}, {"a", 'w', 0, 1}, {"a", 'w', 0, 1}, {"b", 'w', 0, 1},
                {"c", 'w', 0, 1}, {"d", 'w', 0, 1}},
            "b", Kind::evict, 0},
    };
    test::FakeClock clock;
    // Moves the clock well past its start, so that subtracting an age of a few seconds gives a
    // time the clock has already passed.
    clock.advance(1h);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ConnectionStanding> open;
        for (const Open &o : c.open) {
            // The table's state letter becomes two flags: 'i' sets idle, 'w' sets waiting for the
            // peer, and 'b' sets neither.
            open.push_back(
                ConnectionStanding {nullptr, QString::fromLatin1(o.address), o.state == 'i',
                    clock.now() - std::chrono::seconds(o.age), o.state == 'w', o.progress});
        }
        // Keys are assigned only after the vector is full. Growing it can move the elements, which
        // would leave earlier addresses dangling. Each key is its own element's address, so the
        // victim can be compared with an index.
        for (ConnectionStanding &s : open)
            s.key = &s;
        const ConnectionAdmission got
            = admitConnection(open, QString::fromLatin1(c.newcomer), limits);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.victim, c.victim < 0 ? nullptr : &open[size_t(c.victim)]);
    }
}

// A step of a connection's life: wait, then sample what the peer sent meanwhile.
struct Step
{
    std::chrono::milliseconds wait;
    ProgressSample::Phase phase;
    // Covers the wait that ends at this step: when false, that time is not charged to the peer.
    bool waitingForPeer;
    qint64 bytesIn; // total received so far
    bool tooSlow;
};

TEST(ConnectionShares, MinimumBodyRateTable)
{
    // The minimum is 1000 bytes per second, with 20 s of grace and at most 120 s of credit.
    const MinRateLimits limits {1000, 20s, 120s};
    using P = ProgressSample::Phase;
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
    };
    // Credit starts at the grace, shrinks with time spent waiting for the peer and grows by a
    // second per 1000 bytes. In the second case 10000 bytes add 10 s to the 20, so 29 s passes and
    // 31 s fails. In the third the credit is capped at 120 s: using up exactly that much is still
    // allowed, one second more is not.
    const std::vector<Case> cases {
        {"a trickle is closed once the grace is used up",
            {{0s, P::body, true, 0, false}, {10s, P::body, true, 1, false},
                {10s, P::body, true, 2, false}, {1s, P::body, true, 2, true}}},
        {"each byte buys time at the minimum rate",
            {{0s, P::body, true, 0, false}, {19s, P::body, true, 10000, false},
                {10s, P::body, true, 10000, false}, {2s, P::body, true, 10000, true}}},
        {"a fast start earns at most the maximum credit",
            {{0s, P::body, true, 0, false}, {1s, P::body, true, 50'000'000, false},
                {120s, P::body, true, 50'000'000, false}, {1s, P::body, true, 50'000'000, true}}},
        {"time spent waiting for this device does not count",
            {{0s, P::body, true, 0, false}, {15s, P::body, false, 0, false},
                {300s, P::body, false, 0, false}, {19s, P::body, true, 0, false},
                {2s, P::body, true, 0, true}}},
        {"a steady slow sender above the rate keeps going",
            {{0s, P::body, true, 0, false}, {30s, P::body, true, 36000, false},
                {30s, P::body, true, 72000, false}, {30s, P::body, true, 108000, false}}},
        {"header and idle phases are not rated here",
            {{0s, P::header, true, 0, false}, {60s, P::header, true, 1, false},
                {0s, P::other, false, 1, false}, {600s, P::other, false, 1, false}}},
        {"a new request starts a new allowance",
            {{0s, P::body, true, 0, false}, {19s, P::body, true, 0, false},
                {0s, P::other, false, 0, false}, {0s, P::body, true, 0, false},
                {19s, P::body, true, 0, false}, {2s, P::body, true, 0, true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeClock clock;
        ProgressWatch watch(limits);
        int request = 1;
        P previous = P::other;
        int index = 0;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(index++);
            clock.advance(step.wait);
            // Entering the body from the other phase means a new request, which needs a new number
            // to get a fresh allowance. The index has already been incremented, so index > 1
            // excludes the first step, which belongs to request 1.
            if (step.phase == P::body && previous == P::other && index > 1)
                ++request;
            previous = step.phase;
            const ProgressSample sample {step.phase, step.waitingForPeer, request, step.bytesIn};
            // Each step feeds the same watch, so a verdict depends on all the steps before it in
            // the case.
            EXPECT_EQ(watch.update(sample, clock.now()), step.tooSlow);
        }
    }
}

TEST(ConnectionShares, ProgressIsTheRateOfTheCurrentPhase)
{
    test::FakeClock clock;
    ProgressWatch watch;
    using P = ProgressSample::Phase;
    watch.update({P::header, true, 1, 100}, clock.now());
    clock.advance(4s);
    watch.update({P::header, true, 1, 500}, clock.now());
    // 400 bytes in 4 s give 100 per second; the 100 bytes present at the first sample are the
    // baseline and do not count.
    EXPECT_DOUBLE_EQ(watch.rate(clock.now()), 100.0);
    // The byte total runs on at 500 while the phase changes, so the rate must restart from here:
    // 8000 bytes in 2 s are 4000 per second. Measured from the first header sample it would be
    // 8400 / 6 = 1400.
    watch.update({P::body, true, 1, 500}, clock.now());
    clock.advance(2s);
    watch.update({P::body, true, 1, 8500}, clock.now());
    EXPECT_DOUBLE_EQ(watch.rate(clock.now()), 4000.0);
}

} // namespace
