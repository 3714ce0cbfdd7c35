/*
 * Implements the multicast socket on a QUdpSocket, which handles binding, reading, writing and
 * event delivery. Multicast options are set with setsockopt on its descriptor, so bind has to
 * succeed before they are configured, a group is joined or an outgoing interface is chosen.
 * Failures become std::runtime_error carrying either Qt's or the system's error text.
 */
#include "net/multicast/udpmulticastsocket.h"

#include <QNetworkDatagram>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace parcelo {

namespace {

// A router lowers the limit from 1 to 0 and drops the packet, so announcements stay on the local
// link.
constexpr int kMulticastHopLimit = 1;

// Call it directly after the failed system call, before anything else can overwrite errno.
[[noreturn]] void throwErrno(const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

in_addr toInAddr(const QHostAddress &address)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    if (!ok)
        throw std::runtime_error("not an IPv4 address: " + address.toString().toStdString());
    in_addr result {};
    result.s_addr = htonl(value);
    return result;
}

} // namespace

UdpMulticastSocket::UdpMulticastSocket(QObject *parent)
    : MulticastSocket(parent)
{
    // Both signals are passed on, so users of the base class never deal with the QUdpSocket; an
    // error code is replaced by its text.
    connect(&m_socket, &QUdpSocket::readyRead, this, &MulticastSocket::readyRead);
    connect(&m_socket, &QUdpSocket::errorOccurred, this,
        [this](QAbstractSocket::SocketError) { Q_EMIT failed(m_socket.errorString()); });
}

int UdpMulticastSocket::descriptor() const
{
    // Qt reports -1 until the socket is bound, and that value must not reach setsockopt.
    const auto fd = m_socket.socketDescriptor();
    if (fd < 0)
        throw std::runtime_error("socket is not bound");
    return int(fd);
}

void UdpMulticastSocket::bind(quint16 port, bool shareAddress)
{
    const auto mode = shareAddress
        ? (QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)
        : QAbstractSocket::DefaultForPlatform;
    if (!m_socket.bind(QHostAddress::AnyIPv4, port, mode))
        throw std::runtime_error(m_socket.errorString().toStdString());
}

void UdpMulticastSocket::configureMulticast()
{
    const int fd = descriptor();
    const unsigned char ttl = kMulticastHopLimit;
    if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
        throwErrno("IP_MULTICAST_TTL");
    const unsigned char loop = 0;
    if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0)
        throwErrno("IP_MULTICAST_LOOP");
    // Without this Linux hands a socket bound to 0.0.0.0 the traffic of every group any
    // socket on the host has joined on that port.
    const int all = 0;
    if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &all, sizeof all) != 0)
        throwErrno("IP_MULTICAST_ALL");
}

void UdpMulticastSocket::joinGroup(const QHostAddress &group, const QHostAddress &interfaceAddress)
{
    // Membership belongs to one pair of group and interface, so the caller joins once for each
    // interface. Joining the same pair again is refused by the system and throws.
    ip_mreq request {};
    request.imr_multiaddr = toInAddr(group);
    request.imr_interface = toInAddr(interfaceAddress);
    if (::setsockopt(descriptor(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
        throwErrno("IP_ADD_MEMBERSHIP");
}

void UdpMulticastSocket::setOutgoingInterface(const QHostAddress &interfaceAddress)
{
    // The choice stays in force for later sends until it is set again.
    const in_addr address = toInAddr(interfaceAddress);
    if (::setsockopt(descriptor(), IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof address) != 0)
        throwErrno("IP_MULTICAST_IF");
}

bool UdpMulticastSocket::send(const QByteArray &data, const QHostAddress &group, quint16 port)
{
    const qint64 written = m_socket.writeDatagram(data, group, port);
    // An error throws, while a partly accepted datagram returns false.
    if (written < 0)
        throw std::runtime_error(m_socket.errorString().toStdString());
    return written == data.size();
}

std::optional<ReceivedDatagram> UdpMulticastSocket::receive(qsizetype maxSize)
{
    if (!m_socket.hasPendingDatagrams())
        return std::nullopt;
    const qint64 size = m_socket.pendingDatagramSize();
    ReceivedDatagram datagram;
    // With a limit of 512, a datagram of 512 bytes is read and one of 513 is dropped. Reading zero
    // bytes still takes it off the queue; otherwise it would stay the next one pending.
    if (size > maxSize) {
        QHostAddress sender;
        if (m_socket.readDatagram(nullptr, 0, &sender) < 0)
            throw std::runtime_error(m_socket.errorString().toStdString());
        datagram.sender = sender;
        datagram.oversized = true;
        return datagram;
    }
    // The pending size is -1 when Qt cannot tell it, so it is raised to 0 to give a valid buffer
    // length.
    QByteArray buffer(qMax<qint64>(size, 0), Qt::Uninitialized);
    QHostAddress sender;
    const qint64 read = m_socket.readDatagram(buffer.data(), buffer.size(), &sender);
    if (read < 0)
        throw std::runtime_error(m_socket.errorString().toStdString());
    // Cuts off the uninitialized tail when fewer bytes arrived than were reserved.
    buffer.truncate(read);
    datagram.data = buffer;
    datagram.sender = sender;
    return datagram;
}

void UdpMulticastSocket::close()
{
    m_socket.close();
}

std::unique_ptr<MulticastSocket> UdpMulticastSocketFactory::create()
{
    return std::make_unique<UdpMulticastSocket>();
}

} // namespace parcelo
