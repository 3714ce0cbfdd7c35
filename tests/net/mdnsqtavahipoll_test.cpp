/*
 * Drives QtAvahiPoll through the C function table that poll() returns, using real pipes for
 * watches and wall-clock deadlines for timeouts. The callbacks receive a Counter as userdata,
 * count their calls in it and, when told to, free their own handle. Tests then spin the Qt event
 * loop and assert on the counts. waitUntil covers events that must come, while spinLoop and
 * letTimersRun give an unwanted event the chance to arrive before the count is read again.
 */
#include "net/mdns/qtavahipoll.h"
#include "testutil.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

using namespace parcelo;
using parcelo::test::waitUntil;

namespace {

struct Pipe
{
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void put() { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
    void take()
    {
        char c;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
    }
};

// The deadline is absolute, not a delay: now plus ms. Microseconds past one million carry into the
// seconds, so .990000 plus 20 ms gives 1010000, stored as one second more and 10000 microseconds.
struct timeval inMilliseconds(int ms)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    tv.tv_usec += ms * 1000;
    tv.tv_sec += tv.tv_usec / 1000000;
    tv.tv_usec %= 1000000;
    return tv;
}

struct Counter
{
    const AvahiPoll *api = nullptr;
    int calls = 0;
    AvahiWatchEvent seen = AvahiWatchEvent(0);
    bool freeInCallback = false;
    Pipe *pipe = nullptr;
};

void onWatch(AvahiWatch *w, int, AvahiWatchEvent event, void *userdata)
{
    auto *c = static_cast<Counter *>(userdata);
    ++c->calls;
    // Read here because the reported events are valid only during the callback; a test below
    // checks that they are zero again afterwards.
    c->seen = c->api->watch_get_events(w);
    EXPECT_EQ(event, AVAHI_WATCH_IN);
    // The byte must be taken out: a pipe that stays readable would call back on the next loop pass
    // and push the count past 1.
    c->pipe->take();
    if (c->freeInCallback)
        c->api->watch_free(w);
}

void onTimeout(AvahiTimeout *t, void *userdata)
{
    auto *c = static_cast<Counter *>(userdata);
    ++c->calls;
    if (c->freeInCallback)
        c->api->timeout_free(t);
}

// Readiness of a pipe is level-triggered: one pass of the loop delivers it if anyone listens.
void spinLoop()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Lets timers due within a short while fire: waits for a later sentinel timeout.
void letTimersRun(const AvahiPoll *api, int ms = 40)
{
    Counter sentinel {api};
    const struct timeval when = inMilliseconds(ms);
    AvahiTimeout *t = api->timeout_new(api, &when, onTimeout, &sentinel);
    EXPECT_TRUE(waitUntil([&] { return sentinel.calls == 1; }));
    api->timeout_free(t);
}

} // namespace

TEST(QtAvahiPoll, WatchReportsReadinessAndMayFreeItselfInItsCallback)
{
    QtAvahiPoll poll;
    Pipe pipe;
    Counter counter {poll.poll(), 0, AvahiWatchEvent(0), true, &pipe};
    poll.poll()->watch_new(poll.poll(), pipe.fds[0], AVAHI_WATCH_IN, onWatch, &counter);

    pipe.put();
    ASSERT_TRUE(waitUntil([&] { return counter.calls == 1; }));
    EXPECT_EQ(counter.seen, AVAHI_WATCH_IN);
    // Freed: a later byte reaches nobody.
    pipe.put();
    spinLoop();
    EXPECT_EQ(counter.calls, 1);
}

TEST(QtAvahiPoll, WatchFollowsUpdatedEvents)
{
    QtAvahiPoll poll;
    Pipe pipe;
    Counter counter {poll.poll(), 0, AvahiWatchEvent(0), false, &pipe};
    AvahiWatch *w
        = poll.poll()->watch_new(poll.poll(), pipe.fds[0], AvahiWatchEvent(0), onWatch, &counter);

    pipe.put();
    spinLoop();
    EXPECT_EQ(counter.calls, 0) << "no events asked for";
    // The byte is already waiting in the pipe, so the update alone has to bring the callback;
    // nothing more is written.
    poll.poll()->watch_update(w, AVAHI_WATCH_IN);
    ASSERT_TRUE(waitUntil([&] { return counter.calls == 1; }));
    EXPECT_EQ(poll.poll()->watch_get_events(w), AvahiWatchEvent(0)) << "only inside the callback";
    poll.poll()->watch_free(w);
}

TEST(QtAvahiPoll, TimeoutFiresOnceAndCanBeReArmedDisabledOrFreedInItsCallback)
{
    QtAvahiPoll poll;
    Counter counter {poll.poll()};
    const struct timeval soon = inMilliseconds(20);
    AvahiTimeout *t = poll.poll()->timeout_new(poll.poll(), &soon, onTimeout, &counter);
    ASSERT_TRUE(waitUntil([&] { return counter.calls == 1; }));
    letTimersRun(poll.poll());
    EXPECT_EQ(counter.calls, 1) << "one-shot";

    const struct timeval again = inMilliseconds(10);
    poll.poll()->timeout_update(t, &again);
    ASSERT_TRUE(waitUntil([&] { return counter.calls == 2; }));

    const struct timeval later = inMilliseconds(10);
    poll.poll()->timeout_update(t, &later);
    // Disabled before the loop runs again, so the 10 ms deadline armed just above gets no chance
    // to fire in between.
    poll.poll()->timeout_update(t, nullptr);
    letTimersRun(poll.poll());
    EXPECT_EQ(counter.calls, 2) << "disabled";

    // A time in the past fires at once; the callback frees its own timeout.
    counter.freeInCallback = true;
    const struct timeval past = inMilliseconds(-1000);
    poll.poll()->timeout_update(t, &past);
    ASSERT_TRUE(waitUntil([&] { return counter.calls == 3; }));
    spinLoop();
    EXPECT_EQ(counter.calls, 3);

    // Created disabled, freed without ever firing.
    AvahiTimeout *idle = poll.poll()->timeout_new(poll.poll(), nullptr, onTimeout, &counter);
    poll.poll()->timeout_free(idle);
}
