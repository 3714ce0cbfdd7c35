#pragma once

#include "core/async/clock.h"
#include "core/records/networkstate.h"
#include "core/state/statenotifier.h"

#include <QMetaObject>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace parcelo {

class ConnectivityMonitor;
class NetworkInterfaceProvider;

// Quiet time after the last connectivity event before the addresses are read again.
inline constexpr std::chrono::milliseconds kConnectivityDebounce {400};

// Sent by start-up and wake: installs the change listener once, then re-reads.
struct RefreshNetworkStateAction
{
};
// Sent by the service's own change listener: re-reads only.
struct ReloadNetworkStateAction
{
};

// This device's private IPv4 addresses, the first being the one it shows as its own.
// Watchers are told only when the ordered list changes (and once at the first read).
class NetworkStateService : public StateNotifier<NetworkState>
{
public:
    // The real interface list and kernel change events.
    NetworkStateService();
    NetworkStateService(std::unique_ptr<NetworkInterfaceProvider> interfaces,
        std::unique_ptr<ConnectivityMonitor> monitor, Clock &clock);
    ~NetworkStateService() override;

    NetworkState dispatch(RefreshNetworkStateAction);
    NetworkState dispatch(ReloadNetworkStateAction);

    // The addresses the smart scan picks its /24 networks from.
    QStringList scanAddresses() const { return m_scanAddresses; }

    // The preferred (Wi-Fi) address first unless it ends in ".1", then the others that do
    // not end in ".1", then those that do; listing order kept within each group.
    static QStringList orderLocalAddresses(
        const QStringList &addresses, const std::optional<QString> &preferred);
    // Every IPv4 address of this machine's interfaces at the last refresh, loopback and
    // link-local ones included: what a peer-chosen address must never be.
    QStringList ownAddresses() const { return m_ownAddresses; }

    // 10/8, 172.16/12 or 192.168/16, for strict dotted-quad text only.
    static bool isPrivateIpv4(const QString &address);
    static bool isPrivateIpv4(quint32 address);
    // 169.254/16: an address a host gives itself when no one hands out addresses.
    static bool isLinkLocalIpv4(quint32 address);
    // An address another device on this network can have: private or link-local (a
    // link-local peer is on this very link). Strict dotted-quad text only.
    static bool isLocalNetworkIpv4(const QString &address);

private:
    struct LocalAddresses
    {
        QStringList local;
        QStringList scan;
        QStringList own;
    };

    LocalAddresses readLocalAddresses() const;
    void computeNetworkState();
    void installConnectivityListener();
    void onConnectionsChanged(const QStringList &connections);

    std::unique_ptr<NetworkInterfaceProvider> m_interfaces;
    std::unique_ptr<ConnectivityMonitor> m_monitor;
    Clock &m_clock;
    QStringList m_scanAddresses;
    QStringList m_ownAddresses;
    bool m_listenerInstalled = false;
    std::optional<QStringList> m_lastConnections;
    QMetaObject::Connection m_connectivitySubscription;
    std::unique_ptr<ScheduledCall> m_debounceTimer;
};

} // namespace parcelo
