#pragma once

#include <QCoro/QCoroTask>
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

// Time source and one-shot timers for the discovery services. Injected so that
// throttles, caches and debounces can be tested in virtual time.
class Clock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Calls onFire once after delay, on the event loop, unless the handle is gone by then.
    [[nodiscard]] virtual std::unique_ptr<ScheduledCall> schedule(
        std::chrono::milliseconds delay, std::function<void()> onFire)
        = 0;

    // Resumes the awaiting coroutine after delay.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);

    // The process-wide real clock.
    static Clock &system();
};

// steady_clock time and QTimer-based calls.
class SystemClock final : public Clock
{
public:
    TimePoint now() const override;
    std::unique_ptr<ScheduledCall> schedule(
        std::chrono::milliseconds delay, std::function<void()> onFire) override;
};

} // namespace parcelo
