#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace parcelo::test {

// Runs the event loop until the predicate holds or the wait runs out.
inline bool waitUntil(const std::function<bool()> &pred,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return QTest::qWaitFor(pred, int(timeout.count()));
}

// Drives a coroutine to completion on the event loop and returns its result.
template <typename T>
T runTask(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

inline void runTask(QCoro::Task<void> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace parcelo::test
