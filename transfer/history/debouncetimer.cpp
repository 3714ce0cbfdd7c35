/*
 * Runs one stored callback after a delay, unless a new start or cancel comes first.
 */
#include "transfer/history/debouncetimer.h"

namespace parcelo {

QtDebounceTimer::QtDebounceTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Emptied before the call, so the callback may start the timer again.
        auto fire = std::move(m_fire);
        m_fire = nullptr;
        if (fire)
            fire();
    });
}

void QtDebounceTimer::start(std::chrono::milliseconds delay, std::function<void()> fire)
{
    m_fire = std::move(fire);
    m_timer.start(delay);
}

void QtDebounceTimer::cancel()
{
    m_timer.stop();
    m_fire = nullptr;
}

} // namespace parcelo
