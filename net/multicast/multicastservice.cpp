/*
 * Sends this device's presence over UDP multicast and listens for the same datagrams from other
 * peers. Sending opens a short-lived socket for each announcement, goes out once per usable
 * interface and falls back to the default route when no interface accepts the data. Listening
 * keeps one long-lived socket, replaced or dropped under a serial queue so that overlapping starts
 * and stops cannot interleave. Received datagrams are drained in a loop, parsed and filtered, and
 * then handed to the sink, which decides about listing a peer. Both directions share the interface
 * cache. Coroutines that may outlive the service check a QPointer before they touch its members
 * again.
 */
#include "net/multicast/multicastservice.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/log/networklogservice.h"
#include "net/multicast/announcementdatagram.h"
#include "net/multicast/multicastenvironment.h"
#include "net/multicast/multicastpeersink.h"
#include "net/multicast/multicastsocket.h"
#include "net/multicast/udpmulticastsocket.h"
#include "net/network/networkinterfaceprovider.h"
#include "net/network/networkstateservice.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <exception>
#include <stdexcept>

namespace parcelo {

namespace {

const Logger kLog(QStringLiteral("Multicast"));

// Apple's peer-to-peer Wi-Fi links: they carry no LAN peers.
const QString kExcludedPrefixes[] = {QStringLiteral("awdl"), QStringLiteral("llw")};

// The runtime errors thrown here carry text made with toStdString, which is UTF-8, so it is
// decoded as UTF-8 again.
QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Sending to a unicast address would turn an announcement into traffic aimed at one
// host chosen by whoever edited the setting, so only IPv4 multicast groups are accepted.
QHostAddress parseGroup(const QString &text)
{
    QHostAddress group;
    if (!group.setAddress(text.trimmed()) || group.protocol() != QAbstractSocket::IPv4Protocol)
        throw std::runtime_error("Invalid multicast group: " + escapeForLog(text).toStdString());
    if ((group.toIPv4Address() >> 28) != 0xE)
        throw std::runtime_error(
            "Not a multicast group (224.0.0.0/4): " + escapeForLog(text).toStdString());
    return group;
}

// Only hosts on the local network are worth a HELLO; anything else that reached the
// socket (a forged source, a routed packet) would make this device probe outsiders.
bool isLocalSource(const QHostAddress &address)
{
    // A sender that has no IPv4 form fails the conversion and counts as not local.
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (!ok)
        return false;
    return NetworkStateService::isPrivateIpv4(value) || NetworkStateService::isLinkLocalIpv4(value);
}

// The exit announcement on its own, so that the caller can stop waiting for it.
QCoro::Task<> sendExitAnnouncement(QPointer<MulticastService> service, std::shared_ptr<bool> done)
{
    // The flag is set before the signal is emitted, so a caller that has not begun to wait can
    // still see that the work is done. It is shared because the caller may give up and end first.
    // The service may also be gone by then, hence the check before emitting.
    co_await service->announce(false, false, true);
    *done = true;
    if (service)
        Q_EMIT service->exitAnnouncementDone();
}

// Gives one textual form of the address for the log lines and for the ip passed to the sink.
QString senderText(const QHostAddress &sender)
{
    return sender.toString();
}

} // namespace

MulticastService::MulticastService(MulticastEnvironment &environment, NetworkLogService &networkLog,
    MulticastPeerSink *sink, std::unique_ptr<NetworkInterfaceProvider> interfaces,
    std::unique_ptr<MulticastSocketFactory> sockets, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_environment(environment)
    , m_networkLog(networkLog)
    , m_sink(sink)
    , m_interfaces(std::move(interfaces))
    , m_sockets(std::move(sockets))
    , m_clock(clock)
{
}

MulticastService::MulticastService(MulticastEnvironment &environment, NetworkLogService &networkLog,
    MulticastPeerSink *sink, QObject *parent)
    : MulticastService(environment, networkLog, sink, std::make_unique<SystemInterfaceProvider>(),
        std::make_unique<UdpMulticastSocketFactory>(), Clock::system(), parent)
{
}

MulticastService::~MulticastService()
{
    // Closes a listener that was never stopped; its memory goes with the unique_ptr.
    if (m_socket)
        m_socket->close();
}

bool MulticastService::isDiscoverable() const
{
    return !m_sink || m_sink->isDiscoverable();
}

// Prefers the port the server really listens on, which can differ from the configured one; the
// setting is used while no server runs.
int MulticastService::tcpPort() const
{
    if (const auto running = m_environment.runningServerPort())
        return *running;
    return m_environment.multicastSettings().port;
}

QByteArray MulticastService::buildAnnouncement(bool exit) const
{
    const QString fingerprint = m_environment.ownFingerprint();
    return exit ? AnnouncementDatagram::buildExit(fingerprint)
                : AnnouncementDatagram::build(fingerprint, tcpPort());
}

QList<UsableInterface> MulticastService::usableInterfaces()
{
    const auto now = m_clock.now();
    // With a lifetime of 5 s, a list taken 4.9 s ago is reused and one taken 5 s ago is read
    // again. An empty list is cached too, so a link that has just come up can stay unnoticed for
    // that long unless the cache is cleared.
    if (m_interfaceCache && now - m_interfaceCacheTime < kInterfaceCacheLifetime)
        return *m_interfaceCache;

    QList<UsableInterface> usable;
    const auto interfaces = m_interfaces->interfaces();
    for (const NetworkInterfaceInfo &iface : interfaces) {
        // Names are compared in lower case against lower-case prefixes, so "AWDL0" is excluded as
        // well as "awdl0".
        const QString lower = iface.name.toLower();
        bool excluded = false;
        for (const QString &prefix : kExcludedPrefixes)
            excluded = excluded || lower.startsWith(prefix);
        if (excluded)
            continue;
        for (const QHostAddress &address : iface.addresses) {
            bool ipv4 = false;
            const quint32 value = address.toIPv4Address(&ipv4);
            if (!ipv4 || address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()
                || NetworkStateService::isLinkLocalIpv4(value))
                continue;
            usable.append(UsableInterface {iface.name, address});
            // One address per interface is enough; a second one would send the same announcement
            // twice on that link.
            break;
        }
    }
    m_interfaceCache = usable;
    m_interfaceCacheTime = now;
    return usable;
}

void MulticastService::clearInterfaceCache()
{
    m_interfaceCache.reset();
    m_interfaceCacheTime = {};
}

// An ordinary announcement is dropped silently when the device is hidden, no server runs, or the
// last one is less than 10 s old; force lifts the spacing but not the other two conditions. An
// exit announcement skips all three, so it still goes out after the server has stopped.
QCoro::Task<> MulticastService::announce(bool burst, bool force, bool exit)
{
    if (!exit) {
        if (!isDiscoverable() || !m_environment.runningServerPort())
            co_return;
        if (!force && m_lastAnnouncement
            && m_clock.now() - *m_lastAnnouncement < kAnnouncementSpacing)
            co_return;
    }

    // The service can be destroyed while a burst sleeps. The socket is a local and lives in the
    // coroutine, so it stays valid even then.
    QPointer<MulticastService> self(this);
    std::unique_ptr<MulticastSocket> socket;
    try {
        const MulticastSettings settings = m_environment.multicastSettings();
        socket = m_sockets->create();
        // Port 0 gives the sender a port of its own, so it does not compete with the listener for
        // the multicast port.
        socket->bind(0, false);
        socket->configureMulticast();

        const QByteArray data = buildAnnouncement(exit);
        const QHostAddress group = parseGroup(settings.group);
        const int port = settings.udpPort();
        // An exit goes out in a single pass even when burst is set. A burst makes three passes
        // with a 120 ms gap between them, about 240 ms of waiting in total.
        const int passes = (exit || !burst) ? 1 : kBurstPasses;
        const QList<UsableInterface> interfaces = usableInterfaces();
        QStringList sentVia;
        // Recorded after the socket, group and interfaces are ready, so a failure before this
        // point does not block a retry for 10 s. Recorded before the first send, so a second
        // unforced call during the burst gaps is held back.
        if (!exit)
            m_lastAnnouncement = m_clock.now();

        for (int pass = 0; pass < passes; ++pass) {
            bool sentThisPass = false;
            for (const UsableInterface &iface : interfaces) {
                // The inner try keeps one broken interface from ending the pass for the others.
                try {
                    socket->setOutgoingInterface(iface.address);
                    if (socket->send(data, group, quint16(port))) {
                        if (!sentVia.contains(iface.name))
                            sentVia.append(iface.name);
                        sentThisPass = true;
                    }
                } catch (const std::exception &e) {
                    kLog.warning(
                        QStringLiteral("Failed to send multicast on ") + iface.name, errorText(e));
                }
            }
            // No interface took it: let the system's default route carry it. The outgoing
            // interface is left as it is, which for a socket that never had one set is the
            // default route.
            if (!sentThisPass && socket->send(data, group, quint16(port))) {
                const QString defaultRoute = QStringLiteral("default route");
                if (!sentVia.contains(defaultRoute))
                    sentVia.append(defaultRoute);
            }
            if (pass + 1 < passes) {
                co_await m_clock.sleep(kBurstGap);
                // After the sleep no member may be used until the service is known to exist.
                if (!self)
                    co_return;
            }
        }

        const QString via = sentVia.isEmpty() ? QStringLiteral("no interface")
                                              : sentVia.join(QStringLiteral(", "));
        const QString destination = group.toString() + u':' + QString::number(port);
        if (exit) {
            m_networkLog.addLog(QStringLiteral("[UDP] Exit announcement to ") + destination
                + QStringLiteral(" via ") + via);
        } else {
            m_networkLog.addLog(QStringLiteral("[UDP] Announcement to ") + destination
                + QStringLiteral("; TCP endpoint ") + QString::number(tcpPort())
                + QStringLiteral(" via ") + via);
        }
    } catch (const std::exception &e) {
        kLog.warning(QStringLiteral("Failed to send multicast announcement"), errorText(e));
        // The file-level logger can be used in any case, but the network log is reached through a
        // member and needs a living service.
        if (self)
            m_networkLog.addLog(QStringLiteral("[UDP] Announcement failed: ") + errorText(e));
    }
    if (socket)
        socket->close();
}

// Starts the send detached and waits for its signal, so a slow send costs the caller no more than
// limit and carries on by itself afterwards.
QCoro::Task<> MulticastService::announceExit(std::chrono::milliseconds limit)
{
    auto finished = std::make_shared<bool>(false);
    runDetached(sendExitAnnouncement(QPointer<MulticastService>(this), finished), kLog);
    // A send that finished without suspending has already emitted its signal. Waiting for it now
    // would miss it and use up the whole limit.
    if (*finished)
        co_return;
    co_await qCoro(this, &MulticastService::exitAnnouncementDone, limit);
}

QCoro::Task<> MulticastService::startListener()
{
    co_await m_listenerQueue.lock();
    // The releaser gives up the turn when the coroutine ends, whichever way it ends; a turn that
    // was kept would block later starts and stops.
    SerialQueue::Releaser releaser(m_listenerQueue);
    runStartListener();
}

QCoro::Task<bool> MulticastService::stopListener()
{
    co_await m_listenerQueue.lock();
    SerialQueue::Releaser releaser(m_listenerQueue);
    co_return runStopListener();
}

// Takes a turn in the queue and gives it back at once; getting the turn is the proof that earlier
// work has ended.
QCoro::Task<> MulticastService::whenListenerQueueIdle()
{
    co_await m_listenerQueue.lock();
    SerialQueue::Releaser releaser(m_listenerQueue);
}

void MulticastService::runStartListener()
{
    if (!isDiscoverable())
        return;
    // The old socket goes before the new one is bound, so a failed start leaves no listener
    // running. The result chooses between "Restarting" and "Starting" in the log.
    const bool wasRunning = runStopListener();
    int port = 0;
    try {
        const MulticastSettings settings = m_environment.multicastSettings();
        port = settings.udpPort();
        auto joined = bindAndJoin(settings.group, port);
        if (!joined)
            return;
        // The member must be set before any datagram is read, because onReadyRead stops as soon as
        // its socket is not the current one.
        m_socket = std::move(joined->socket);
        MulticastSocket *socket = m_socket.get();
        connect(socket, &MulticastSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &MulticastSocket::failed, this, &MulticastService::onListenerFailed);
        m_listening = true;
        const QString names = joined->names.isEmpty() ? QStringLiteral("no interface")
                                                      : joined->names.join(QStringLiteral(", "));
        m_networkLog.addLog(QStringLiteral("[UDP] ")
            + (wasRunning ? QStringLiteral("Restarting") : QStringLiteral("Starting"))
            + QStringLiteral(" multicast listener on ") + QString::number(port)
            + QStringLiteral(" via ") + names);
        // Datagrams that arrived between bind and subscription are waiting already.
        onReadyRead(socket);
    } catch (const std::exception &e) {
        // The socket is set here only when a step after the hand-over threw; a failure inside
        // bindAndJoin leaves it null.
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->close();
            m_socket.release()->deleteLater();
        }
        m_listening = false;
        kLog.warning(QStringLiteral("Failed to start multicast listener"), errorText(e));
        m_networkLog.addLog(QStringLiteral("[UDP] Listener startup failed: ") + errorText(e));
    }
}

// A bind failure is logged here and returned as nullopt. A failed join costs just that interface,
// and a socket without any membership is still returned. A failure of configureMulticast is thrown
// to the caller.
std::optional<MulticastService::Joined> MulticastService::bindAndJoin(
    const QString &groupText, int port)
{
    Joined joined;
    QList<UsableInterface> interfaces;
    try {
        joined.socket = m_sockets->create();
        joined.socket->bind(quint16(port), true);
        interfaces = usableInterfaces();
    } catch (const std::exception &e) {
        if (joined.socket)
            joined.socket->close();
        kLog.warning(QStringLiteral("Failed to bind socket"), errorText(e));
        return std::nullopt;
    }

    for (const UsableInterface &iface : std::as_const(interfaces)) {
        try {
            joined.socket->joinGroup(parseGroup(groupText), iface.address);
            joined.names.append(iface.name);
        } catch (const std::exception &e) {
            kLog.warning(QStringLiteral("Failed to join multicast on ") + iface.name, errorText(e));
        }
    }
    if (joined.names.isEmpty())
        kLog.warning(QStringLiteral("No network interfaces joined multicast group ")
            + escapeForLog(groupText));

    joined.socket->configureMulticast();
    return joined;
}

bool MulticastService::runStopListener()
{
    const bool wasRunning = m_listening || m_socket;
    m_listening = false;
    if (m_socket) {
        // Disconnecting first keeps signals raised by the close from reaching this service.
        m_socket->disconnect(this);
        m_socket->close();
        // The socket may be the sender of the signal being handled right now.
        m_socket.release()->deleteLater();
    }
    return wasRunning;
}

// Reads until nothing is pending, since QUdpSocket does not announce further datagrams while one
// is left unread.
void MulticastService::onReadyRead(MulticastSocket *socket)
{
    for (;;) {
        std::optional<ReceivedDatagram> datagram;
        try {
            datagram = socket->receive(kMaxAnnouncementDatagram);
        } catch (const std::exception &e) {
            // A read error on a socket that has been replaced meanwhile is of no interest and is
            // not logged.
            if (socket == m_socket.get())
                kLog.warning(QStringLiteral("Failed to read multicast datagram"), errorText(e));
            return;
        }
        if (!datagram)
            return;
        if (datagram->oversized) {
            kLog.fine(
                QStringLiteral("Ignored oversized datagram from ") + senderText(datagram->sender));
            continue;
        }
        // Each datagram is handled on its own; a slow HELLO never holds up the next one.
        runDetached(handleDatagram(datagram->data, datagram->sender), kLog);
        // The handler runs up to its first suspension inside the call above and may stop or
        // replace the listener there. The old socket is deleted later, so the pointer can still be
        // compared.
        if (socket != m_socket.get())
            return;
    }
}

void MulticastService::onListenerFailed(const QString &error)
{
    kLog.warning(QStringLiteral("Multicast listener failed"), error);
    m_networkLog.addLog(QStringLiteral("[UDP] Listener failed: ") + error);
}

// The arguments are taken by value because the coroutine can outlive the loop that read them.
QCoro::Task<> MulticastService::handleDatagram(QByteArray datagram, QHostAddress sender)
{
    QPointer<MulticastService> self(this);
    const QString address = senderText(sender);
    try {
        const AnnouncementDatagram parsed = AnnouncementDatagram::parse(datagram);
        if (parsed.kind == AnnouncementDatagram::Kind::Ignored)
            co_return;
        // Drops this device's own announcement should it come back to the listener.
        if (parsed.fingerprint == m_environment.ownFingerprint())
            co_return;
        if (!isDiscoverable() || !m_environment.runningServerPort())
            co_return;

        switch (parsed.kind) {
        case AnnouncementDatagram::Kind::Exit:
            // The sink matches both address and fingerprint, and an exit is logged only if it
            // removed a device.
            if (m_sink && m_sink->removeAnnouncedDevice(address, parsed.fingerprint))
                m_networkLog.addLog(QStringLiteral("[UDP] Exit announcement from ") + address);
            co_return;
        case AnnouncementDatagram::Kind::Endpoint: {
            // Checked before the sink is told anything, so a foreign source leaves no sighting and
            // triggers no HELLO.
            if (!isLocalSource(sender)) {
                m_networkLog.addLog(QStringLiteral("[UDP] Ignored announcement from ") + address
                    + QStringLiteral(": not a local address"));
                co_return;
            }
            m_networkLog.addLog(QStringLiteral("[UDP] Announcement from ") + address
                + QStringLiteral("; TCP endpoint ") + address + u':'
                + QString::number(parsed.port));
            if (!m_sink)
                co_return;
            MulticastPeerSink *sink = m_sink;
            // The sighting is recorded before the HELLO, so it stands even when the confirmation
            // fails.
            sink->markAnnounced(parsed.fingerprint);
            co_await sink->confirmAnnounced(address, parsed.port, parsed.fingerprint);
            co_return;
        }
        case AnnouncementDatagram::Kind::InvalidPort:
            // The field is text chosen by the sender, so it is escaped before it reaches the log.
            m_networkLog.addLog(QStringLiteral("[UDP] Announcement from ") + address
                + QStringLiteral(" with invalid TCP port ") + escapeForLog(parsed.portField));
            co_return;
        case AnnouncementDatagram::Kind::Ignored:
            co_return;
        }
    } catch (const std::exception &e) {
        // Reached, for example, when parse rejects bytes that are not UTF-8. The service may have
        // gone during the confirmation, hence the check.
        if (self)
            m_networkLog.addLog(QStringLiteral("[UDP] ") + escapeForLog(errorText(e)));
    }
}

} // namespace parcelo
