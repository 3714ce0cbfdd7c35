#include "core/async/taskpool.h"
#include "testutil.h"

#include <coroutine>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <vector>

using namespace parcelo;
using parcelo::test::waitUntil;

namespace {

// Tasks that wait at a gate until the test releases them, so the test decides the order
// in which they finish and can count how many are in flight.
struct Gates
{
    std::map<int, std::coroutine_handle<>> waiting;
    std::vector<int> started;
    int inFlight = 0;
    int maxInFlight = 0;

    void release(int id)
    {
        auto node = waiting.extract(id);
        ASSERT_FALSE(node.empty()) << "task " << id << " is not waiting";
        node.mapped().resume();
    }
};

struct GateAwaiter
{
    Gates &gates;
    int id;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) { gates.waiting[id] = h; }
    void await_resume() const { }
};

QCoro::Task<int> gatedTask(Gates &gates, int id, bool fails)
{
    gates.started.push_back(id);
    gates.maxInFlight = std::max(gates.maxInFlight, ++gates.inFlight);
    GateAwaiter gate {gates, id};
    co_await gate;
    --gates.inFlight;
    if (fails)
        throw std::runtime_error("probe failed");
    co_return id;
}

std::vector<TaskPool<int>::TaskFn> gatedTasks(
    Gates &gates, int count, std::function<bool(int)> fails = {})
{
    std::vector<TaskPool<int>::TaskFn> tasks;
    for (int id = 0; id < count; ++id) {
        const bool fail = fails && fails(id);
        tasks.push_back([&gates, id, fail] { return gatedTask(gates, id, fail); });
    }
    return tasks;
}

// Reads the whole stream, as scan and heartbeat callers do.
struct Reader
{
    std::vector<int> results;
    bool ended = false;

    QCoro::Task<> readAll(TaskPool<int> &pool)
    {
        while (std::optional<int> r = co_await pool.next())
            results.push_back(*r);
        ended = true;
    }
};

// Lets posted wake-ups run without waiting for anything in particular.
void drainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(TaskPool, LimitHonouredAndResultsInFinishingOrder)
{
    Gates gates;
    TaskPool<int> pool(85, gatedTasks(gates, 254));
    Reader reader;
    reader.readAll(pool);

    EXPECT_EQ(gates.started.size(), 85u);
    EXPECT_EQ(gates.inFlight, 85);

    // Finish in an order unrelated to the start order: newest waiting task first.
    std::vector<int> finishOrder;
    while (!gates.waiting.empty()) {
        const int id = gates.waiting.rbegin()->first;
        const std::size_t startedBefore = gates.started.size();
        gates.release(id);
        finishOrder.push_back(id);
        // Each finished task makes room for exactly one waiting task.
        EXPECT_EQ(gates.started.size(), std::min<std::size_t>(254, startedBefore + 1));
        drainEvents();
        if (!gates.waiting.empty()) {
            ASSERT_FALSE(reader.ended);
        }
    }
    ASSERT_TRUE(waitUntil([&] { return reader.ended; }));
    EXPECT_EQ(gates.maxInFlight, 85);
    EXPECT_EQ(gates.started.size(), 254u);
    EXPECT_EQ(reader.results, finishOrder);
    EXPECT_TRUE(pool.isClosed());
}

TEST(TaskPool, LimitAboveTaskCountStartsOneWorkerPerTask)
{
    Gates gates;
    TaskPool<int> pool(10, gatedTasks(gates, 3));
    EXPECT_EQ(gates.started, (std::vector<int> {0, 1, 2}));
    for (int id : {1, 2, 0})
        gates.release(id);
    Reader reader;
    reader.readAll(pool);
    ASSERT_TRUE(waitUntil([&] { return reader.ended; }));
    EXPECT_EQ(reader.results, (std::vector<int> {1, 2, 0}));
}

TEST(TaskPool, FailuresYieldNothingAndWorkerGoesOn)
{
    struct Case
    {
        const char *label;
        int count;
        std::function<bool(int)> fails;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"every task fails", 4, [](int) { return true; }, {}},
        {"failures between successes", 4, [](int id) { return id % 2 == 0; }, {1, 3}},
    };
    for (const auto &c : cases) {
        Gates gates;
        // One worker: it must survive each failure to reach the next task.
        TaskPool<int> pool(1, gatedTasks(gates, c.count, c.fails));
        Reader reader;
        reader.readAll(pool);
        for (int id = 0; id < c.count; ++id)
            gates.release(id);
        ASSERT_TRUE(waitUntil([&] { return reader.ended; })) << c.label;
        EXPECT_EQ(reader.results, c.expected) << c.label;
    }
}

TEST(TaskPool, TaskThatThrowsBeforeStartingIsSkipped)
{
    std::vector<TaskPool<int>::TaskFn> tasks {
        []() -> QCoro::Task<int> { throw std::runtime_error("no route"); },
        []() -> QCoro::Task<int> { co_return 7; },
    };
    TaskPool<int> pool(1, std::move(tasks));
    Reader reader;
    reader.readAll(pool);
    ASSERT_TRUE(waitUntil([&] { return reader.ended; }));
    EXPECT_EQ(reader.results, std::vector<int> {7});
}

TEST(TaskPool, TasksThatNeverSuspendAreAllDelivered)
{
    std::vector<TaskPool<int>::TaskFn> tasks;
    for (int i = 0; i < 5; ++i)
        tasks.push_back([i]() -> QCoro::Task<int> { co_return i; });
    TaskPool<int> pool(2, std::move(tasks));
    EXPECT_TRUE(pool.isClosed());
    Reader reader;
    reader.readAll(pool);
    ASSERT_TRUE(waitUntil([&] { return reader.ended; }));
    EXPECT_EQ(reader.results, (std::vector<int> {0, 1, 2, 3, 4}));
}

TEST(TaskPool, CancelWithRunningAndWaitingTasks)
{
    Gates gates;
    TaskPool<int> pool(10, gatedTasks(gates, 110));
    Reader reader;
    reader.readAll(pool);
    ASSERT_EQ(gates.started.size(), 10u);

    pool.cancel();
    drainEvents();
    EXPECT_FALSE(reader.ended) << "the stream stays open while tasks run";
    EXPECT_FALSE(pool.isClosed());

    gates.release(4);
    ASSERT_TRUE(waitUntil([&] { return reader.ended; })) << "first finished task ends it";
    EXPECT_TRUE(pool.isClosed());

    while (!gates.waiting.empty())
        gates.release(gates.waiting.begin()->first);
    drainEvents();
    EXPECT_EQ(gates.started.size(), 10u) << "waiting tasks never start";
    EXPECT_TRUE(reader.results.empty());
}

TEST(TaskPool, CancelDropsResultsNotYetRead)
{
    Gates gates;
    TaskPool<int> pool(2, gatedTasks(gates, 2));
    gates.release(0);
    pool.cancel();
    gates.release(1);
    Reader reader;
    reader.readAll(pool);
    ASSERT_TRUE(waitUntil([&] { return reader.ended; }));
    EXPECT_TRUE(reader.results.empty());
}

TEST(TaskPool, CancelAfterAllFinishedChangesNothing)
{
    Gates gates;
    TaskPool<int> pool(3, gatedTasks(gates, 2));
    Reader reader;
    reader.readAll(pool);
    gates.release(0);
    gates.release(1);
    ASSERT_TRUE(waitUntil([&] { return reader.ended; }));
    pool.cancel();
    EXPECT_TRUE(pool.isClosed());
    EXPECT_EQ(reader.results, (std::vector<int> {0, 1}));
}

TEST(TaskPool, EmptyListEndsAtOnce)
{
    TaskPool<int> pool(8, {});
    EXPECT_TRUE(pool.isClosed());
    EXPECT_EQ(parcelo::test::runTask(pool.next()), std::nullopt);
}

TEST(TaskPool, DestroyingThePoolEndsAWaitingReader)
{
    Gates gates;
    auto pool = std::make_unique<TaskPool<int>>(2, gatedTasks(gates, 5));
    Reader reader;
    reader.readAll(*pool);
    pool.reset();
    drainEvents();
    EXPECT_FALSE(reader.ended) << "running tasks still hold the stream open";
    gates.release(1);
    ASSERT_TRUE(waitUntil([&] { return reader.ended; }));
    gates.release(0);
    drainEvents();
    EXPECT_EQ(gates.started.size(), 2u);
    EXPECT_TRUE(reader.results.empty());
}
