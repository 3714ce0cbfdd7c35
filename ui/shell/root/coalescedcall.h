#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace parcelo {

// Runs a function at most once per frame: the first request after a quiet spell at the
// next turn of the event loop, later ones once a frame's time has passed since the last
// run. A burst of state changes (one per received file, hundreds a second) so costs a
// screen one update per frame instead of one per change. Used on the event loop only.
class CoalescedCall : public QObject
{
public:
    static constexpr std::chrono::milliseconds kFrame {16};

    CoalescedCall(std::function<void()> run, QObject *parent)
        : QObject(parent)
        , m_run(std::move(run))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { flush(); });
    }

    void request()
    {
        m_pending = true;
        if (m_timer.isActive())
            return;
        const qint64 since = m_lastRun.isValid() ? m_lastRun.elapsed() : kFrame.count();
        m_timer.start(int(std::max<qint64>(0, kFrame.count() - since)));
    }

    bool pending() const { return m_pending; }

    // Runs now when a request waits.
    void flush()
    {
        m_timer.stop();
        if (!m_pending)
            return;
        m_pending = false;
        m_lastRun.start();
        m_run();
    }

private:
    std::function<void()> m_run;
    QTimer m_timer;
    QElapsedTimer m_lastRun;
    bool m_pending = false;
};

} // namespace parcelo
