#pragma once

#include "core/async/rundetached.h"

#include <QCoro/QCoroTask>
#include <algorithm>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace parcelo {

namespace detail {
// Runs fn on the current thread's event loop after the running code has returned; runs it
// at once when there is no application object to post to.
void postToEventLoop(std::function<void()> fn);
// Where a worker's own failure (not a task's: those only yield no result) is logged.
const Logger &taskPoolLogger();
} // namespace detail

// Runs asynchronous tasks with at most `limit` of them in flight and hands out each
// result as soon as its task ends, in finishing order.
//
// The results are read as a single stream:
//
//     TaskPool<Device> pool(kProbeLimit, std::move(probes));
//     while (std::optional<Device> device = co_await pool.next())
//         register(*device);
//
// next() yields std::nullopt once the stream has ended: after the last task, or after
// cancel(). A task that throws yields no result and never stops the pool. Results that
// end before anyone reads them are kept until read. The pool may be destroyed while a
// reader waits in next(): that cancels it and the reader sees the end. Tasks with nothing
// to return can yield a bool. Not reusable: every scan or heartbeat pass makes a new pool.
template <typename T> class TaskPool
{
public:
    using TaskFn = std::function<QCoro::Task<T>()>;

    // Starts min(limit, tasks) workers at once. A limit below 1 counts as 1; an empty list
    // gives a stream that has already ended.
    TaskPool(int limit, std::vector<TaskFn> tasks);
    ~TaskPool() { cancel(); }
    TaskPool(const TaskPool &) = delete;
    TaskPool &operator=(const TaskPool &) = delete;

    // The next result in finishing order, or std::nullopt when the stream has ended.
    QCoro::Task<std::optional<T>> next();

    // Tasks not yet started never start; results of running tasks and results not yet
    // read are dropped. The stream ends at once when no task is running, else when the
    // first running task ends.
    void cancel();

    bool isClosed() const { return m_state->closed; }

private:
    struct State;
    struct ChangeAwaiter;
    static QCoro::Task<> runWorker(std::shared_ptr<State> state);
    static QCoro::Task<std::optional<T>> readNext(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

template <typename T> struct TaskPool<T>::State : std::enable_shared_from_this<State>
{
    std::deque<TaskFn> pending;
    std::deque<T> results;
    std::vector<std::coroutine_handle<>> readers;
    int running = 0;
    bool cancelled = false;
    bool closed = false;
    bool startedEmpty = false;
    bool wakePosted = false;

    // Readers resume from the event loop rather than inside a worker, so a reader that
    // cancels or drops the pool never runs in the middle of a worker's step.
    void wakeReaders()
    {
        if (readers.empty() || wakePosted)
            return;
        wakePosted = true;
        detail::postToEventLoop([self = this->shared_from_this()] {
            self->wakePosted = false;
            const auto woken = std::exchange(self->readers, {});
            for (const auto handle : woken)
                handle.resume();
        });
    }

    void close()
    {
        if (closed)
            return;
        closed = true;
        wakeReaders();
    }
};

// Suspends a reader until a result arrives or the stream ends.
template <typename T> struct TaskPool<T>::ChangeAwaiter
{
    std::shared_ptr<State> state;
    std::coroutine_handle<> handle;

    bool await_ready() const { return !state->results.empty() || state->closed; }
    void await_suspend(std::coroutine_handle<> h)
    {
        handle = h;
        state->readers.push_back(h);
    }
    void await_resume() { handle = nullptr; }
    // A reader destroyed while it waits must not be resumed later.
    ~ChangeAwaiter()
    {
        if (handle)
            std::erase(state->readers, handle);
    }
};

template <typename T>
TaskPool<T>::TaskPool(int limit, std::vector<TaskFn> tasks)
    : m_state(std::make_shared<State>())
{
    State &s = *m_state;
    s.startedEmpty = tasks.empty();
    s.pending.assign(std::make_move_iterator(tasks.begin()), std::make_move_iterator(tasks.end()));
    if (s.startedEmpty) {
        s.close();
        return;
    }
    const int workers = std::max(1, limit);
    // A task that ends without suspending lets its worker take the next one at once, so
    // the list may already be drained before every worker is started.
    while (!s.pending.empty() && s.running < workers && !s.closed) {
        ++s.running;
        runDetached(runWorker(m_state), detail::taskPoolLogger());
    }
}

template <typename T> QCoro::Task<> TaskPool<T>::runWorker(std::shared_ptr<State> state)
{
    while (!state->pending.empty() && !state->cancelled) {
        TaskFn task = std::move(state->pending.front());
        state->pending.pop_front();
        std::optional<T> result;
        try {
            result = co_await task();
        } catch (...) {
            // A failed probe or check is an expected outcome; it just yields nothing.
        }
        if (state->cancelled || state->closed)
            break;
        if (result) {
            state->results.push_back(std::move(*result));
            state->wakeReaders();
        }
    }
    --state->running;
    if (state->cancelled || (state->running == 0 && !state->startedEmpty))
        state->close();
}

template <typename T> QCoro::Task<std::optional<T>> TaskPool<T>::next()
{
    return readNext(m_state);
}

template <typename T>
QCoro::Task<std::optional<T>> TaskPool<T>::readNext(std::shared_ptr<State> state)
{
    // Woken readers re-check: a cancel between the wake-up and now may have dropped the
    // result they were woken for, while a running task still holds the stream open.
    for (;;) {
        if (!state->results.empty()) {
            T result = std::move(state->results.front());
            state->results.pop_front();
            co_return std::optional<T>(std::move(result));
        }
        if (state->closed)
            co_return std::nullopt;
        // A named awaiter: g++ 12 destroys some temporaries of a co_await expression twice.
        ChangeAwaiter change {state, nullptr};
        co_await change;
    }
}

template <typename T> void TaskPool<T>::cancel()
{
    State &s = *m_state;
    if (s.cancelled)
        return;
    s.cancelled = true;
    s.pending.clear();
    s.results.clear();
    if (s.running == 0)
        s.close();
}

} // namespace parcelo
