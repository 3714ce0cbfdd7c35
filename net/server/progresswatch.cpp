/*
 * Turns samples of one connection into a moving deadline: the first sample of a phase or request
 * sets it, received body bytes push it out, and update reports true once it has passed.
 */
#include "net/server/progresswatch.h"

#include <algorithm>

namespace parcelo {

bool ProgressWatch::update(const ProgressSample &sample, Clock::TimePoint now)
{
    using Phase = ProgressSample::Phase;
    if (!m_started || sample.phase != m_phase || sample.request != m_request) {
        m_started = true;
        m_phase = sample.phase;
        m_request = sample.request;
        m_phaseStart = now;
        m_phaseStartBytes = sample.bytesIn;
        m_lastBytes = sample.bytesIn;
        m_lastSample = now;
        m_deadline = now + m_limits.grace;
        return false;
    }
    const auto elapsed = now - m_lastSample;
    const qint64 arrived = sample.bytesIn - m_lastBytes;
    m_lastSample = now;
    m_lastBytes = sample.bytesIn;
    if (m_phase != Phase::body)
        return false;
    if (!sample.waitingForPeer) {
        m_deadline += elapsed; // this device kept the peer waiting
        return false;
    }
    // At 1024 bytes per second, 10240 new bytes buy 10 seconds.
    const auto bought = std::chrono::microseconds(
        arrived * 1'000'000 / std::max<qint64>(1, m_limits.minBytesPerSecond));
    // The inner max keeps the cap from pulling back a deadline already beyond now plus maxCredit.
    m_deadline = std::min(m_deadline + bought,
        std::max(m_deadline, now + std::chrono::steady_clock::duration(m_limits.maxCredit)));
    return now > m_deadline;
}

double ProgressWatch::rate(Clock::TimePoint now) const
{
    // Counting at least one second avoids a division by zero and inflated rates just after a phase
    // starts.
    const double seconds = std::chrono::duration<double>(now - m_phaseStart).count();
    return double(m_lastBytes - m_phaseStartBytes) / std::max(1.0, seconds);
}

} // namespace parcelo
