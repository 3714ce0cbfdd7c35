/*
 * Keeps the list of this machine's private IPv4 addresses, best candidate first, and publishes it
 * as state when it changes. The refresh action installs the connectivity listener and computes the
 * state; the reload action just computes. Later link changes pass through a debounce timer and end
 * in a reload. The scan addresses and the unfiltered own addresses are kept beside the published
 * state and are renewed on each computation.
 */
#include "net/network/networkstateservice.h"

#include "core/log/logger.h"
#include "net/network/connectivitymonitor.h"
#include "net/network/netlinkconnectivitymonitor.h"
#include "net/network/networkinterfaceprovider.h"

#include <algorithm>
#include <exception>

namespace parcelo {

namespace {

const Logger kLog(QStringLiteral("NetworkInfo"));

// Ranks for the stable ordering: the preferred address, then ordinary hosts, then
// addresses ending in ".1", which are usually a router or a virtual bridge.
constexpr int kRankPreferred = 10;
// Sorting compares just the order of these ranks, so a higher one comes earlier in the list.
constexpr int kRankHost = 1;
constexpr int kRankDotOne = 0;

std::optional<quint32> parseDottedQuad(const QString &text)
{
    const auto parts = QStringView(text).split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const auto &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        for (const QChar c : part) {
            // Restricts the parts to ASCII digits before toUInt sees them, so signs and spaces are
            // refused.
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        const uint octet = part.toUInt();
        if (octet > 255)
            return std::nullopt;
        value = (value << 8) | octet;
    }
    return value;
}

bool endsInDotOne(const QString &address)
{
    return address.endsWith(QStringLiteral(".1"));
}

QStringList sortByRank(const QStringList &addresses, const std::optional<QString> &preferred)
{
    QStringList sorted = addresses;
    const auto rank = [&preferred](const QString &address) {
        if (preferred && address == *preferred)
            return kRankPreferred;
        return endsInDotOne(address) ? kRankDotOne : kRankHost;
    };
    // The sort is stable, so addresses of equal rank keep the order in which the system listed
    // them.
    std::stable_sort(sorted.begin(), sorted.end(),
        [&rank](const QString &a, const QString &b) { return rank(a) > rank(b); });
    return sorted;
}

QString listText(const QStringList &list)
{
    return u'[' + list.join(QStringLiteral(", ")) + u']';
}

} // namespace

NetworkStateService::NetworkStateService()
    : NetworkStateService(std::make_unique<SystemInterfaceProvider>(),
        std::make_unique<NetlinkConnectivityMonitor>(), Clock::system())
{
}

NetworkStateService::NetworkStateService(std::unique_ptr<NetworkInterfaceProvider> interfaces,
    std::unique_ptr<ConnectivityMonitor> monitor, Clock &clock)
    : StateNotifier<NetworkState>(NetworkState {})
    , m_interfaces(std::move(interfaces))
    , m_monitor(std::move(monitor))
    , m_clock(clock)
{
}

NetworkStateService::~NetworkStateService()
{
    // The slot captures this, so it is cut off before the members it uses are destroyed.
    QObject::disconnect(m_connectivitySubscription);
}

NetworkState NetworkStateService::dispatch(RefreshNetworkStateAction)
{
    // Listening starts before the addresses are read, so a change during the read still leads to a
    // reload.
    installConnectivityListener();
    computeNetworkState();
    return state();
}

NetworkState NetworkStateService::dispatch(ReloadNetworkStateAction)
{
    computeNetworkState();
    return state();
}

QStringList NetworkStateService::orderLocalAddresses(
    const QStringList &addresses, const std::optional<QString> &preferred)
{
    if (!preferred)
        return sortByRank(addresses, std::nullopt);
    if (addresses.isEmpty())
        return {*preferred};
    QStringList unique {*preferred};
    for (const QString &address : addresses) {
        if (!unique.contains(address))
            unique.append(address);
    }
    // A preferred address ending in ".1" is most likely the gateway side of a hotspot or
    // bridge, so it gets no head start over ordinary host addresses.
    return endsInDotOne(*preferred) ? sortByRank(unique, std::nullopt)
                                    : sortByRank(unique, preferred);
}

bool NetworkStateService::isPrivateIpv4(const QString &address)
{
    const auto value = parseDottedQuad(address);
    return value && isPrivateIpv4(*value);
}

bool NetworkStateService::isPrivateIpv4(quint32 address)
{
    const quint32 b0 = address >> 24;
    const quint32 b1 = (address >> 16) & 0xff;
    return b0 == 10 || (b0 == 172 && b1 >= 16 && b1 <= 31) || (b0 == 192 && b1 == 168);
}

bool NetworkStateService::isLinkLocalIpv4(quint32 address)
{
    return (address >> 16) == 0xA9FE; // 169.254/16
}

bool NetworkStateService::isLocalNetworkIpv4(const QString &address)
{
    const auto value = parseDottedQuad(address);
    return value && (isPrivateIpv4(*value) || isLinkLocalIpv4(*value));
}

// The two reads fail independently: without a Wi-Fi address the list has no preferred entry, and
// without the interface list a private Wi-Fi address still stands alone.
NetworkStateService::LocalAddresses NetworkStateService::readLocalAddresses() const
{
    std::optional<QString> wifi;
    try {
        wifi = m_interfaces->wifiAddress();
    } catch (const std::exception &e) {
        kLog.warning(QStringLiteral("Failed to get wifi IP"), QString::fromUtf8(e.what()));
    }
    // orderLocalAddresses adds the preferred address even if it is not in the list, so a public
    // one has to be dropped here to keep the result private.
    if (wifi && !isPrivateIpv4(*wifi))
        wifi.reset();

    QStringList listed;
    try {
        const auto interfaces = m_interfaces->interfaces();
        for (const NetworkInterfaceInfo &iface : interfaces) {
            for (const QHostAddress &address : iface.addresses) {
                if (address.protocol() == QAbstractSocket::IPv4Protocol)
                    listed.append(address.toString());
            }
        }
    } catch (const std::exception &e) {
        kLog.log(LogLevel::Info, QStringLiteral("Failed to get network interfaces"),
            QString::fromUtf8(e.what()));
    }

    QStringList privateAddresses;
    for (const QString &address : std::as_const(listed)) {
        if (isPrivateIpv4(address))
            privateAddresses.append(address);
    }
    const QStringList local = orderLocalAddresses(privateAddresses, wifi);
    // The third list is unfiltered and so still holds loopback, link-local and public addresses.
    return {local, local, listed};
}

void NetworkStateService::computeNetworkState()
{
    const auto [local, scan, own] = readLocalAddresses();
    // Stored before the early return below, because these can change while the private addresses
    // stay the same.
    m_scanAddresses = scan;
    m_ownAddresses = own;
    kLog.info(QStringLiteral("Network state: ") + listText(local)
        + QStringLiteral(", legacy scan: ") + listText(scan));
    // The initialized flag lets the first computation publish even an empty list, which would
    // otherwise look like no change.
    if (state().initialized && state().localIps == local)
        return;
    setState(NetworkState {local, true});
}

void NetworkStateService::installConnectivityListener()
{
    if (m_listenerInstalled)
        return;
    m_listenerInstalled = true;
    // The links as they are now count as the previous event, so a first event that
    // reports the same links (a wireless scan, a statistics update) is dropped.
    m_lastConnections = m_monitor->currentConnections();
    m_connectivitySubscription = QObject::connect(m_monitor.get(),
        &ConnectivityMonitor::connectionsChanged, m_monitor.get(),
        [this](const QStringList &connections) { onConnectionsChanged(connections); });
    // Started after the connection is made, so the first event already has a receiver.
    m_monitor->start();
}

void NetworkStateService::onConnectionsChanged(const QStringList &connections)
{
    if (m_lastConnections && *m_lastConnections == connections)
        return;
    m_lastConnections = connections;
    // Replacing the handle cancels the pending call, so each new change restarts the delay and a
    // burst ends in one reload. If the links return to what they were meanwhile, the reload finds
    // the same addresses and publishes nothing.
    m_debounceTimer = m_clock.schedule(kConnectivityDebounce, [this] {
        m_debounceTimer.reset();
        dispatch(ReloadNetworkStateAction {});
    });
}

} // namespace parcelo
