#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

namespace parcelo {

// A pending one-shot call; destroying the handle cancels it.
class ScheduledCall
{
public:
    virtual ~ScheduledCall() = default;
};

// The one source of time: monotonic time for intervals, time-outs and throttles, wall time
// for what people and peers read as a date, and one-shot timers. Services take it through
// their constructor (the real one when none is given), so that tests run throttles, caches,
// debounces and session ends in virtual time (tests/support/fakeclock.h).
class Clock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    // Monotonic: never jumps when the system's date is changed.
    virtual TimePoint now() const = 0;
    // The date and time (UTC).
    virtual QDateTime wallTime() const = 0;
    // wallTime() as milliseconds since the epoch.
    qint64 wallMs() const { return wallTime().toMSecsSinceEpoch(); }
    // Calls onFire once after delay, on the event loop, unless the handle is gone by then.
    [[nodiscard]] virtual std::unique_ptr<ScheduledCall> schedule(
        std::chrono::milliseconds delay, std::function<void()> onFire)
        = 0;

    // Resumes the awaiting coroutine after delay.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);

    // The process-wide real clock.
    static Clock &system();
};

// steady_clock time, the system's date and QTimer-based calls.
class SystemClock final : public Clock
{
public:
    TimePoint now() const override;
    QDateTime wallTime() const override;
    std::unique_ptr<ScheduledCall> schedule(
        std::chrono::milliseconds delay, std::function<void()> onFire) override;
};

} // namespace parcelo
