#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace parcelo {

// Runs a function at most once per interval: the first request after a quiet spell at the
// next turn of the event loop, later ones once the interval has passed since the last run.
// A burst of state changes (one per received file, hundreds a second) so costs a screen
// one update per interval instead of one per change. Used on the event loop only.
class CoalescedCall : public QObject
{
public:
    // One frame.
    static constexpr std::chrono::milliseconds kFrame {16};
    // For what changes in bursts while files come in (rows, counts, the transfer card): a
    // picture drawn on every frame would cost the window (and the event loop it shares
    // with the transfers) more than the eye gains. Progress itself arrives at most every
    // 250 ms per file; four pictures a second read as steady progress.
    static constexpr std::chrono::milliseconds kBurst {250};

    CoalescedCall(
        std::function<void()> run, QObject *parent, std::chrono::milliseconds interval = kFrame)
        : QObject(parent)
        , m_run(std::move(run))
        , m_interval(interval)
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
        const qint64 since = m_lastRun.isValid() ? m_lastRun.elapsed() : m_interval.count();
        m_timer.start(int(std::max<qint64>(0, m_interval.count() - since)));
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
    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    QElapsedTimer m_lastRun;
    bool m_pending = false;
};

} // namespace parcelo
