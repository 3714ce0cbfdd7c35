#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QTest>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace parcelo::test {

// Runs the event loop until the predicate holds or the wait runs out.
inline bool waitUntil(
    const std::function<bool()> &pred, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return QTest::qWaitFor(pred, int(timeout.count()));
}

// Drives a coroutine to completion on the event loop and returns its result. An
// exception thrown by the task is rethrown here (QCoro::waitFor alone would never return).
template <typename T> T runTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<T> result;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task)
{
    std::exception_ptr error;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper());
    if (error)
        std::rethrow_exception(error);
}

} // namespace parcelo::test
