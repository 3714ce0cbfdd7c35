#include "net/nearby/hellogate.h"

#include "net/mdns/mdnscompletion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace parcelo {

struct HelloGate::Waiter
{
    QString address;
    std::shared_ptr<MdnsCompletion> done = std::make_shared<MdnsCompletion>();
    bool granted = false;
};

HelloGate::HelloGate(Clock &clock)
    : HelloGate(clock, Limits {})
{
}

HelloGate::HelloGate(Clock &clock, Limits limits)
    : m_clock(clock)
    , m_limits(limits)
    , m_tokens(limits.burst)
    , m_refilledAt(clock.now())
{
}

// Queued callers stay suspended: resuming them here would run them inside the owner's
// destruction.
HelloGate::~HelloGate() = default;

void HelloGate::refill(Clock::TimePoint now)
{
    const double seconds = std::chrono::duration<double>(now - m_refilledAt).count();
    m_tokens = std::min<double>(m_limits.burst, m_tokens + seconds * m_limits.perSecond);
    m_refilledAt = now;
}

QCoro::Task<bool> HelloGate::acquire(QString address)
{
    const Clock::TimePoint now = m_clock.now();
    if (m_busy.contains(address))
        co_return false;
    const auto backoff = m_backoff.constFind(address);
    if (backoff != m_backoff.constEnd() && now < backoff->until)
        co_return false;
    refill(now);
    if (m_queue.empty() && m_tokens >= 1) {
        m_tokens -= 1;
        m_busy.insert(address);
        co_return true;
    }
    if (int(m_queue.size()) >= m_limits.maxQueued)
        co_return false;
    auto waiter = std::make_shared<Waiter>();
    waiter->address = address;
    m_busy.insert(address);
    m_queue.push_back(waiter);
    dispatch();
    // Only the waiter is read after the wait: the gate may be gone by then.
    co_await MdnsCompletion::wait(waiter->done);
    co_return waiter->granted;
}

void HelloGate::release(const QString &address, bool answered)
{
    m_busy.remove(address);
    const Clock::TimePoint now = m_clock.now();
    pruneBackoffs(now);
    Backoff &backoff = m_backoff[address];
    backoff.failures = answered ? 0 : std::min(backoff.failures + 1, 16);
    auto wait = m_limits.backoff * (1 << std::min(backoff.failures, 10));
    if (!answered)
        wait /= 2; // the first failure waits as long as an answer does
    backoff.until = now + std::min(wait, m_limits.maxBackoff);
}

void HelloGate::dispatch()
{
    m_wake.reset();
    refill(m_clock.now());
    std::vector<std::shared_ptr<Waiter>> granted;
    while (!m_queue.empty() && m_tokens >= 1) {
        m_tokens -= 1;
        granted.push_back(m_queue.front());
        m_queue.pop_front();
    }
    if (!m_queue.empty()) {
        const double missing = 1.0 - m_tokens;
        const auto delay = std::chrono::milliseconds(
            qint64(std::ceil(missing * 1000.0 / std::max(1, m_limits.perSecond))));
        m_wake = m_clock.schedule(
            std::max(delay, std::chrono::milliseconds(1)), [this] { dispatch(); });
    }
    // Last: a woken caller runs at once and may come back to the gate.
    for (const std::shared_ptr<Waiter> &waiter : granted) {
        waiter->granted = true;
        waiter->done->finish();
    }
}

void HelloGate::pruneBackoffs(Clock::TimePoint now)
{
    // Addresses reach this map only at the gate's rate; forget those long past their wait.
    if (m_backoff.size() < 1024)
        return;
    for (auto it = m_backoff.begin(); it != m_backoff.end();) {
        if (now - it->until > m_limits.maxBackoff)
            it = m_backoff.erase(it);
        else
            ++it;
    }
}

} // namespace parcelo
