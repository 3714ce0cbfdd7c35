#pragma once

// A virtual clock for any service that takes a Clock: monotonic and wall time move only in
// advance(), and scheduled calls fire in time order on the caller's stack.

#include "core/async/clock.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace parcelo::test {

// Time moves only in advance(); due calls fire in time order, on the caller's stack.
class FakeClock final : public Clock
{
public:
    TimePoint now() const override { return m_now; }
    // Starts at a fixed date and moves with now().
    QDateTime wallTime() const override
    {
        return m_wallStart.addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_now - m_start).count());
    }
    // The date wallTime() shows from now on.
    void setWallTime(const QDateTime &time)
    {
        m_wallStart = time.toUTC();
        m_start = m_now;
    }

    std::unique_ptr<ScheduledCall> schedule(
        std::chrono::milliseconds delay, std::function<void()> onFire) override
    {
        auto alive = std::make_shared<bool>(true);
        m_pending.push_back(Pending {m_now + delay, m_nextSeq++, std::move(onFire), alive});
        return std::make_unique<Handle>(alive);
    }

    void advance(std::chrono::steady_clock::duration by)
    {
        const TimePoint target = m_now + by;
        for (;;) {
            std::erase_if(m_pending, [](const Pending &p) { return !*p.alive; });
            auto next = std::min_element(
                m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
                });
            if (next == m_pending.end() || next->due > target)
                break;
            Pending call = std::move(*next);
            m_pending.erase(next);
            m_now = call.due;
            call.onFire();
        }
        m_now = target;
    }

    std::size_t pendingCount()
    {
        std::erase_if(m_pending, [](const Pending &p) { return !*p.alive; });
        return m_pending.size();
    }

private:
    struct Pending
    {
        TimePoint due;
        int seq;
        std::function<void()> onFire;
        std::shared_ptr<bool> alive;
    };
    struct Handle final : ScheduledCall
    {
        explicit Handle(std::shared_ptr<bool> alive)
            : alive(std::move(alive))
        {
        }
        ~Handle() override { *alive = false; }
        std::shared_ptr<bool> alive;
    };

    // Far from zero, so "now minus a stored time" never starts near the epoch.
    TimePoint m_now = TimePoint {} + std::chrono::hours(1);
    TimePoint m_start = m_now;
    QDateTime m_wallStart = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    int m_nextSeq = 0;
    std::vector<Pending> m_pending;
};

} // namespace parcelo::test
