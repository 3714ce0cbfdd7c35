#pragma once

// Fakes shared by the network-state and multicast tests: an interface list set by the
// test and connectivity events fired by hand (the virtual clock is in fakeclock.h).

#include "fakeclock.h"
#include "net/network/connectivitymonitor.h"
#include "net/network/networkinterfaceprovider.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace parcelo::test {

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
