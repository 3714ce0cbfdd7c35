/*
 * Runs a single-shot timer in steps of at most 24 hours towards a fixed deadline; each timeout
 * calls the callback once that deadline has passed and otherwise arms the next step.
 */
#include "net/http/phasetimer.h"

#include <algorithm>

namespace parcelo {

namespace {
// The longest single QTimer interval used; longer phases re-arm after each step.
constexpr std::chrono::milliseconds kMaxTimerStep = std::chrono::hours(24);
} // namespace

PhaseTimer::PhaseTimer(std::function<void()> onExpired)
    : m_onExpired(std::move(onExpired))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_deadline.hasExpired())
            m_onExpired();
        else
            arm();
    });
}

void PhaseTimer::start(std::chrono::milliseconds duration)
{
    // Fixed once per start, so re-arming never stretches the phase: 50 hours run as 24, 24 and
    // about 2.
    m_deadline = QDeadlineTimer(duration, Qt::PreciseTimer);
    arm();
}

void PhaseTimer::stop()
{
    m_timer.stop();
}

void PhaseTimer::arm()
{
    const auto remaining = std::chrono::milliseconds(m_deadline.remainingTime());
    m_timer.start(std::clamp(remaining, std::chrono::milliseconds(0), kMaxTimerStep));
}

} // namespace parcelo
