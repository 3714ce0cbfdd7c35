#pragma once

#include <QTimer>
#include <chrono>
#include <functional>

namespace parcelo {

// A one-shot timer that a later start replaces. Services take it through their
// constructor so tests can run it in virtual time.
class DebounceTimer
{
public:
    virtual ~DebounceTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class QtDebounceTimer : public DebounceTimer
{
public:
    QtDebounceTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override;
    void cancel() override;
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace parcelo
