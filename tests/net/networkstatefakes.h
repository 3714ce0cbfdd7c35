#pragma once

// Fakes shared by the network-state and multicast tests: a virtual clock, an interface
// list set by the test, and connectivity events fired by hand.

#include "net/network/clock.h"
#include "net/network/connectivitymonitor.h"
#include "net/network/networkinterfaceprovider.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace parcelo::test {

// Time moves only in advance(); due calls fire in time order, on the caller's stack.
class FakeClock final : public Clock
{
public:
    TimePoint now() const override { return m_now; }

    std::unique_ptr<ScheduledCall> schedule(
        std::chrono::milliseconds delay, std::function<void()> onFire) override
    {
        auto alive = std::make_shared<bool>(true);
        m_pending.push_back(Pending {m_now + delay, m_nextSeq++, std::move(onFire), alive});
        return std::make_unique<Handle>(alive);
    }

    void advance(std::chrono::milliseconds by)
    {
        const TimePoint target = m_now + by;
        for (;;) {
            std::erase_if(m_pending, [](const Pending &p) { return !*p.alive; });
            auto next = std::min_element(
                m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
                });
            if (next == m_pending.end() || next->due > target)
                break;
            Pending call = std::move(*next);
            m_pending.erase(next);
            m_now = call.due;
            call.onFire();
        }
        m_now = target;
    }

    std::size_t pendingCount()
    {
        std::erase_if(m_pending, [](const Pending &p) { return !*p.alive; });
        return m_pending.size();
    }

private:
    struct Pending
    {
        TimePoint due;
        int seq;
        std::function<void()> onFire;
        std::shared_ptr<bool> alive;
    };
    struct Handle final : ScheduledCall
    {
        explicit Handle(std::shared_ptr<bool> alive)
            : alive(std::move(alive))
        {
        }
        ~Handle() override { *alive = false; }
        std::shared_ptr<bool> alive;
    };

    // Far from zero, so "now minus a stored time" never starts near the epoch.
    TimePoint m_now = TimePoint {} + std::chrono::hours(1);
    int m_nextSeq = 0;
    std::vector<Pending> m_pending;
};

class FakeInterfaceProvider final : public NetworkInterfaceProvider
{
public:
    QList<NetworkInterfaceInfo> interfaces() const override
    {
        ++listCalls;
        if (failInterfaces)
            throw std::runtime_error("interface list unavailable");
        return list;
    }
    std::optional<QString> wifiAddress() const override
    {
        if (failWifi)
            throw std::runtime_error("wifi unavailable");
        return wifi;
    }

    // One interface per call, addresses given as text.
    void add(const QString &name, const QStringList &addresses)
    {
        NetworkInterfaceInfo info;
        info.name = name;
        info.index = int(list.size()) + 1;
        for (const QString &a : addresses)
            info.addresses.append(QHostAddress(a));
        list.append(info);
    }

    QList<NetworkInterfaceInfo> list;
    std::optional<QString> wifi;
    bool failInterfaces = false;
    bool failWifi = false;
    mutable int listCalls = 0;
};

class FakeConnectivityMonitor final : public ConnectivityMonitor
{
public:
    bool start() override
    {
        ++startCalls;
        return true;
    }
    QStringList currentConnections() const override { return current; }
    void fire(const QStringList &connections)
    {
        current = connections;
        Q_EMIT connectionsChanged(connections);
    }

    QStringList current;
    int startCalls = 0;
};

} // namespace parcelo::test
