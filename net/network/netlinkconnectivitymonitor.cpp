/*
 * Turns kernel messages about links and IPv4 addresses into connectionsChanged signals. start
 * opens the socket and attaches a notifier, which calls drain on the event loop when data waits.
 * drain empties the socket without parsing it and sends a fresh snapshot from currentConnections.
 * That snapshot comes from Qt's interface list, so it can also be read before start.
 */
#include "net/network/netlinkconnectivitymonitor.h"

#include "core/log/logger.h"

#include <QFileInfo>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace parcelo {

namespace {

const Logger kLog(QStringLiteral("NetworkInfo"));
// Big enough for a burst of link messages; the content is not parsed, any message
// only says "look again".
constexpr size_t kReceiveBufferSize = 16384;

// The sysfs entry is a second test for Wi-Fi, for a wireless link that Qt reports under another
// type. It has to come before the switch, which would otherwise call such a link ethernet or
// other.
QString connectionKind(const QNetworkInterface &iface)
{
    const QString base = QStringLiteral("/sys/class/net/") + iface.name();
    if (iface.type() == QNetworkInterface::Wifi
        || QFileInfo::exists(base + QStringLiteral("/wireless")))
        return QStringLiteral("wifi");
    switch (iface.type()) {
    case QNetworkInterface::Ethernet:
        return QStringLiteral("ethernet");
    case QNetworkInterface::Virtual:
        return QStringLiteral("vpn");
    default:
        return QStringLiteral("other");
    }
}

} // namespace

NetlinkConnectivityMonitor::NetlinkConnectivityMonitor(QObject *parent)
    : ConnectivityMonitor(parent)
{
}

NetlinkConnectivityMonitor::~NetlinkConnectivityMonitor()
{
    // The notifier goes first, so it does not watch a descriptor that is already closed.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NetlinkConnectivityMonitor::start()
{
    if (m_fd >= 0)
        return true;
    // Non-blocking mode is what ends the read loop in drain; a blocking socket would hold up the
    // event loop once the queue is empty.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        kLog.warning(QStringLiteral("Failed to watch network changes"),
            QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        kLog.warning(QStringLiteral("Failed to watch network changes"),
            QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    // Stored after bind has succeeded, so a failed start leaves -1 and a later call tries again.
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(
        m_notifier.get(), &QSocketNotifier::activated, this, &NetlinkConnectivityMonitor::drain);
    return true;
}

// Reads until nothing is left, so a burst of messages leads to one signal instead of one per
// message.
void NetlinkConnectivityMonitor::drain()
{
    char buffer[kReceiveBufferSize];
    bool sawMessage = false;
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            sawMessage = true;
            continue;
        }
        // ENOBUFS: the kernel dropped messages for us; the snapshot below covers them.
        if (n < 0 && errno == ENOBUFS) {
            sawMessage = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Normally EAGAIN, meaning the queue is empty.
        break;
    }
    if (sawMessage)
        Q_EMIT connectionsChanged(currentConnections());
}

QStringList NetlinkConnectivityMonitor::currentConnections() const
{
    QStringList connections;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack)
            || !flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        QStringList addresses;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses.append(entry.ip().toString());
        }
        // A link without an IPv4 address does not count as connected, so gaining its first one
        // shows up as a new entry.
        if (addresses.isEmpty())
            continue;
        connections.append(
            connectionKind(iface) + u' ' + iface.name() + u' ' + addresses.join(u','));
    }
    // Sorted so that the same links in another system order compare equal.
    connections.sort();
    return connections;
}

} // namespace parcelo
