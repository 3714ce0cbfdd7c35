#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace parcelo {

// One received datagram, with the address it came from.
struct ReceivedDatagram
{
    QByteArray data;
    QHostAddress sender;
    bool oversized = false; // longer than the reader's limit; data is empty then
};

// One IPv4 UDP socket as the multicast service uses it. Every operation reports a
// failure by throwing std::runtime_error with the system's reason.
class MulticastSocket : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~MulticastSocket() override = default;

    // Binds on 0.0.0.0 (port 0: the system picks one); shareAddress lets other
    // listeners bind the same port.
    virtual void bind(quint16 port, bool shareAddress) = 0;
    // Hop limit 1, multicast loopback off, and only groups joined on this socket
    // delivered to it.
    virtual void configureMulticast() = 0;
    virtual void joinGroup(const QHostAddress &group, const QHostAddress &interfaceAddress) = 0;
    virtual void setOutgoingInterface(const QHostAddress &interfaceAddress) = 0;
    // Returns whether the whole datagram was accepted for sending.
    virtual bool send(const QByteArray &data, const QHostAddress &group, quint16 port) = 0;
    // The next pending datagram, none when nothing is pending. Datagrams longer than
    // maxSize are consumed and reported as oversized.
    virtual std::optional<ReceivedDatagram> receive(qsizetype maxSize) = 0;
    virtual void close() = 0;

Q_SIGNALS:
    void readyRead();
    void failed(const QString &error);
};

class MulticastSocketFactory
{
public:
    virtual ~MulticastSocketFactory() = default;
    virtual std::unique_ptr<MulticastSocket> create() = 0;
};

} // namespace parcelo
