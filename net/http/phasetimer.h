#pragma once

#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace parcelo {

// A one-shot timer for one phase of a request. QTimer cannot hold intervals past about
// 24 days, and the long-wait limits are 30 days, so long phases re-arm in steps until
// their deadline.
class PhaseTimer
{
public:
    explicit PhaseTimer(std::function<void()> onExpired);

    void start(std::chrono::milliseconds duration);
    void stop();
    bool isActive() const { return m_timer.isActive(); }

private:
    void arm();

    QTimer m_timer;
    QDeadlineTimer m_deadline;
    std::function<void()> m_onExpired;
};

} // namespace parcelo
