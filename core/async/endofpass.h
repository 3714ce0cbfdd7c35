#pragma once

#include <QObject>
#include <coroutine>
#include <functional>

namespace parcelo {

// Runs work on this thread once its event loop has handled what it is handling now: just
// before the loop next waits for events (or, in a loop that does not wait, when it next
// looks for them). Like a queued call it never runs inside the caller's own step, but it
// costs no wake-up of the loop, which matters where it happens for every file of a
// transfer. Work whose context is destroyed first is dropped (no context: always runs).
// Without an event loop on this thread the work is queued to the context as usual.
void runAtEndOfPass(QObject *context, std::function<void()> work);

// co_await yieldToLoop(): the coroutine goes on at the end of the loop's pass, after what
// the loop is handling now (a yield to the loop without a timer or a wake-up).
struct YieldToLoop
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        runAtEndOfPass(nullptr, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }
};
inline YieldToLoop yieldToLoop()
{
    return {};
}

} // namespace parcelo
