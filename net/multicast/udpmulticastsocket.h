#pragma once

#include "net/multicast/multicastsocket.h"

#include <QUdpSocket>

namespace parcelo {

// MulticastSocket on QUdpSocket; interface choice and membership go straight to the
// socket options, by the interface's IPv4 address.
class UdpMulticastSocket final : public MulticastSocket
{
    Q_OBJECT
public:
    explicit UdpMulticastSocket(QObject *parent = nullptr);

    void bind(quint16 port, bool shareAddress) override;
    void configureMulticast() override;
    void joinGroup(const QHostAddress &group, const QHostAddress &interfaceAddress) override;
    void setOutgoingInterface(const QHostAddress &interfaceAddress) override;
    bool send(const QByteArray &data, const QHostAddress &group, quint16 port) override;
    std::optional<ReceivedDatagram> receive(qsizetype maxSize) override;
    void close() override;

private:
    int descriptor() const;

    QUdpSocket m_socket;
};

class UdpMulticastSocketFactory final : public MulticastSocketFactory
{
public:
    std::unique_ptr<MulticastSocket> create() override;
};

} // namespace parcelo
