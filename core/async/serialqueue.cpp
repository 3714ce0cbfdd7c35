#include "core/async/serialqueue.h"

#include "core/async/endofpass.h"

namespace parcelo {

bool SerialQueue::LockAwaiter::await_ready() noexcept
{
    if (queue.m_busy)
        return false;
    queue.m_busy = true;
    return true;
}

void SerialQueue::unlock()
{
    if (m_waiters.empty()) {
        m_busy = false;
        return;
    }
    // The queue stays busy: it passes straight to the next waiter. That waiter resumes
    // from the event loop, so the finishing body unwinds first; at the end of the loop's
    // pass, which costs no timer and no wake-up (a queue taken for every received file).
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    runAtEndOfPass(this, [next] { next.resume(); });
}

} // namespace parcelo
