#pragma once

#include <QObject>
#include <coroutine>
#include <deque>

namespace parcelo {

// Runs coroutine bodies one after the other, in the order they asked:
//     co_await queue.lock();
//     SerialQueue::Releaser releaser(queue);
// A body that throws still releases the queue (the releaser unlocks on unwinding).
class SerialQueue : public QObject
{
public:
    using QObject::QObject;

    struct LockAwaiter
    {
        SerialQueue &queue;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter) { queue.m_waiters.push_back(waiter); }
        void await_resume() noexcept { }
    };

    class Releaser
    {
    public:
        explicit Releaser(SerialQueue &queue)
            : m_queue(queue)
        {
        }
        ~Releaser() { m_queue.unlock(); }
        Releaser(const Releaser &) = delete;
        Releaser &operator=(const Releaser &) = delete;

    private:
        SerialQueue &m_queue;
    };

    LockAwaiter lock() { return LockAwaiter {*this}; }
    void unlock();
    bool isBusy() const { return m_busy; }

private:
    bool m_busy = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace parcelo
