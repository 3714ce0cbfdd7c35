#pragma once

#include "core/async/clock.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <deque>
#include <memory>

namespace parcelo {

class MdnsCompletion;

// Bounds the HELLO requests that announcements make this device send. Anyone on the
// network can send announcements, with any source address and any number of fingerprints,
// so unbounded they turn this device into a dialler of whatever address they name. One
// HELLO at a time per address, a short back-off per address after each (doubling while an
// address does not answer), and a global rate with a queue of bounded length.
class HelloGate
{
public:
    struct Limits
    {
        // HELLOs started per second overall once the burst is spent...
        int perSecond = 5;
        // ...after a burst of this many (tens of devices announcing at start-up are all
        // asked within a few seconds).
        int burst = 10;
        // Waiting beyond the burst; more are refused.
        int maxQueued = 32;
        // After a HELLO to an address, none to it for this long; doubled per consecutive
        // unanswered HELLO up to maxBackoff.
        std::chrono::milliseconds backoff {2000};
        std::chrono::milliseconds maxBackoff {60000};
    };

    explicit HelloGate(Clock &clock);
    HelloGate(Clock &clock, Limits limits);
    ~HelloGate();

    // Waits for a turn to send a HELLO to address: true when granted (the caller then calls
    // release), false at once when the address has one in flight or queued, is backing
    // off, or the queue is full.
    QCoro::Task<bool> acquire(QString address);
    // The granted HELLO to address ended; answered: whether the peer answered.
    void release(const QString &address, bool answered);

    int queued() const { return int(m_queue.size()); }

private:
    struct Waiter;
    struct Backoff
    {
        int failures = 0;
        Clock::TimePoint until {};
    };

    void refill(Clock::TimePoint now);
    void dispatch();
    void pruneBackoffs(Clock::TimePoint now);

    Clock &m_clock;
    Limits m_limits;
    double m_tokens;
    Clock::TimePoint m_refilledAt;
    QSet<QString> m_busy; // in flight or queued
    QHash<QString, Backoff> m_backoff;
    std::deque<std::shared_ptr<Waiter>> m_queue;
    std::unique_ptr<ScheduledCall> m_wake;
};

} // namespace parcelo
