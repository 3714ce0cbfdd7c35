#pragma once

#include "core/async/clock.h"

#include <QtGlobal>
#include <chrono>

namespace parcelo {

// The peer's side of one connection at one moment.
struct ProgressSample
{
    enum class Phase {
        other, // idle between requests, or this device is busy answering
        header, // the peer owes the rest of a request header
        body, // the peer owes the rest of a request body
    };
    Phase phase = Phase::other;
    // False while the body waits for this device (its handler has not taken the bytes that
    // arrived, or has not asked for the body yet): that time does not count against the peer.
    bool waitingForPeer = false;
    // Requests begun on the connection: a new one starts a new phase.
    int request = 0;
    // Bytes received on the connection so far.
    qint64 bytesIn = 0;
};

// Minimum receive rate of a request body, after Apache's MinRate: a body starts with an
// allowance of time; every byte that arrives buys 1/minBytesPerSecond more, but never more
// than maxCredit ahead, so a sender that is fast at first cannot stall for long afterwards.
// Only the time during which the peer owes bytes is counted.
struct MinRateLimits
{
    qint64 minBytesPerSecond = 1024;
    std::chrono::milliseconds grace {20000};
    std::chrono::milliseconds maxCredit {120000};
};

// Follows one connection through samples taken now and then.
class ProgressWatch
{
public:
    explicit ProgressWatch(MinRateLimits limits = {})
        : m_limits(limits)
    {
    }

    // Takes a sample; true when the body has fallen behind its minimum rate.
    bool update(const ProgressSample &sample, Clock::TimePoint now);
    // Bytes per second the peer sent in its current phase.
    double rate(Clock::TimePoint now) const;
    ProgressSample::Phase phase() const { return m_phase; }

private:
    MinRateLimits m_limits;
    bool m_started = false;
    ProgressSample::Phase m_phase = ProgressSample::Phase::other;
    int m_request = 0;
    qint64 m_phaseStartBytes = 0;
    qint64 m_lastBytes = 0;
    Clock::TimePoint m_phaseStart {};
    Clock::TimePoint m_lastSample {};
    Clock::TimePoint m_deadline {};
};

} // namespace parcelo
