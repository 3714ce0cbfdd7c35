#include "core/async/clock.h"

#include <QTimer>
#include <coroutine>

namespace parcelo {

namespace {

// The call may destroy its own handle (a resumed coroutine ends and frees its
// frame), so the timer is Qt's own single-shot object and the handle only its context.
class TimerCall final : public ScheduledCall
{
public:
    TimerCall(std::chrono::milliseconds delay, std::function<void()> onFire)
    {
        QTimer::singleShot(delay, &m_context, [onFire = std::move(onFire)] { onFire(); });
    }

private:
    QObject m_context;
};

// Suspends until the clock's scheduled call fires. The call handle lives in the
// awaiter, which lives in the suspended coroutine frame.
struct SleepAwaiter
{
    Clock &clock;
    std::chrono::milliseconds delay;
    std::unique_ptr<ScheduledCall> call;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        call = clock.schedule(delay, [handle] { handle.resume(); });
    }
    void await_resume() noexcept { }
};

} // namespace

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay)
{
    // A named awaiter: g++ 12 destroys an aggregate built inside a co_await expression
    // twice, which would delete the scheduled call twice.
    SleepAwaiter sleeping {*this, delay, nullptr};
    co_await std::move(sleeping);
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::steady_clock::now();
}

QDateTime SystemClock::wallTime() const
{
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<ScheduledCall> SystemClock::schedule(
    std::chrono::milliseconds delay, std::function<void()> onFire)
{
    return std::make_unique<TimerCall>(delay, std::move(onFire));
}

} // namespace parcelo
