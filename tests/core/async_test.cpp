// The shared async tools: detached work that never lets an exception escape, and the
// serial queue's order and release on failure.
#include "core/async/rundetached.h"
#include "core/async/serialqueue.h"
#include "testutil.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace parcelo;
using namespace std::chrono_literals;

namespace {

// Holds the process-wide log listener for its lifetime. The listener keeps a pointer to this
// object, so it must not be copied or moved, and the destructor clears the listener rather than
// putting an earlier one back, so two captures cannot be nested.
class LogCapture
{
public:
    LogCapture()
    {
        Logger::setListener([this](const LogRecord &r) { records.push_back(r); });
    }
    ~LogCapture() { Logger::setListener({}); }
    std::vector<LogRecord> records;
};

// Taking body by value keeps it in the coroutine frame; a reference to the caller's temporary
// would dangle after the first co_await. The sleep makes body run from the event loop, when
// runDetached has already returned.
QCoro::Task<int> afterATurn(std::function<int()> body)
{
    co_await QCoro::sleepFor(1ms);
    co_return body();
}

// Not derived from std::exception, so there is no what() to log and the detail becomes "unknown
// error".
struct ThrowsText
{
};

} // namespace

TEST(RunDetached, EveryEndIsCaughtAndAFailureLoggedOnTheCallersLogger)
{
    struct Case
    {
        const char *name;
        std::function<int()> body;
        std::optional<QString> detail; // none: nothing logged
    };
    const std::vector<Case> cases = {
        {"success", [] { return 1; }, std::nullopt},
        {"standard exception", []() -> int { throw std::runtime_error("disk gone"); },
            QStringLiteral("disk gone")},
        {"anything else", []() -> int { throw ThrowsText {}; }, QStringLiteral("unknown error")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        bool ended = false;
        runDetached(afterATurn([&] {
            ended = true;
            return c.body();
        }),
            Logger(QStringLiteral("Owner")), QStringLiteral("Could not do it"));
        EXPECT_FALSE(ended) << "started, not awaited";
        ASSERT_TRUE(test::waitUntil([&] { return ended; }));
        // The flag is set before c.body() throws, so it does not prove that the failure was
        // logged. Another pass of the loop lets pending work finish before the records are
        // counted.
        QCoreApplication::processEvents();
        if (!c.detail) {
            EXPECT_TRUE(log.records.empty());
            continue;
        }
        ASSERT_EQ(log.records.size(), 1u);
        EXPECT_EQ(log.records[0].level, LogLevel::Warning);
        EXPECT_EQ(log.records[0].loggerName, QStringLiteral("Owner"));
        EXPECT_EQ(log.records[0].message, QStringLiteral("Could not do it"));
        EXPECT_EQ(log.records[0].error, c.detail);
    }
}

TEST(SerialQueue, BodiesRunOneAfterAnotherInOrderAndAFailureReleasesTheQueue)
{
    SerialQueue queue;
    std::vector<QString> steps;
    // The captures live in the lambda object, not in the coroutine frame, so body, queue and steps
    // must outlive the three runs. The name is a parameter and is copied into each frame.
    const auto body = [&](QString name, bool fail) -> QCoro::Task<> {
        co_await queue.lock();
        // Created once the lock is held, so that leaving the coroutine by the throw below releases
        // the queue just as a normal end does.
        SerialQueue::Releaser releaser(queue);
        steps.push_back(name + QStringLiteral(" in"));
        co_await QCoro::sleepFor(2ms);
        steps.push_back(name + QStringLiteral(" out"));
        if (fail)
            throw std::runtime_error("step failed");
    };
    const Logger logger(QStringLiteral("Test"));
    runDetached(body(QStringLiteral("a"), true), logger);
    runDetached(body(QStringLiteral("b"), false), logger);
    runDetached(body(QStringLiteral("c"), false), logger);
    EXPECT_TRUE(queue.isBusy());
    ASSERT_TRUE(test::waitUntil([&] { return steps.size() == 6; }));
    EXPECT_EQ(steps,
        (std::vector<QString> {QStringLiteral("a in"), QStringLiteral("a out"),
            QStringLiteral("b in"), QStringLiteral("b out"), QStringLiteral("c in"),
            QStringLiteral("c out")}));
    // The last step is recorded before its releaser is destroyed, so six steps do not yet mean
    // that the queue is free.
    EXPECT_TRUE(test::waitUntil([&] { return !queue.isBusy(); }));
}
