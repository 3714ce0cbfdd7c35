/*
 * A test hands the service a socket factory, and each socket created there writes what it is asked
 * to do into a SocketLog that the factory also holds. That shared ownership keeps the log readable
 * after the service has destroyed the socket. Incoming traffic runs the other way: deliver()
 * queues a datagram and emits readyRead, and receive() then takes one datagram per call. Failures
 * are chosen on the factory before create(), because each socket copies those choices.
 */
#pragma once

// Fakes for the multicast service: sockets that record what they were asked to do,
// the settings/identity/server view, and the registry side.

#include "core/async/clock.h"
#include "net/multicast/multicastenvironment.h"
#include "net/multicast/multicastpeersink.h"
#include "net/multicast/multicastsocket.h"

#include <QStringList>
#include <deque>
#include <stdexcept>
#include <vector>

namespace parcelo::test {

struct SentDatagram
{
    QByteArray data;
    QHostAddress group;
    quint16 port = 0;
    QHostAddress outgoing; // null when no interface was set on the socket
    // Taken from the injected clock at the moment of sending, so a test on virtual time can check
    // the spacing of a burst.
    Clock::TimePoint at;
};

struct SocketLog
{
    quint16 boundPort = 0;
    bool shared = false;
    bool configured = false;
    bool closed = false;
    QList<QPair<QHostAddress, QHostAddress>> joins; // group, interface address
    std::vector<SentDatagram> sent;
};

class FakeMulticastSocket final : public MulticastSocket
{
public:
    // Keeps a reference to the clock, which must therefore outlive the socket. The failing
    // addresses and the bind flag are copies, so changing them on the factory later affects only
    // sockets created after that.
    FakeMulticastSocket(std::shared_ptr<SocketLog> log, const Clock &clock,
        QSet<QString> failingInterfaces, bool failBind)
        : m_log(std::move(log))
        , m_clock(clock)
        , m_failing(std::move(failingInterfaces))
        , m_failBind(failBind)
    {
    }

    void bind(quint16 port, bool shareAddress) override
    {
        // Throws before the log is touched: after a failed bind, boundPort is still 0.
        if (m_failBind)
            throw std::runtime_error("Address already in use");
        m_log->boundPort = port;
        m_log->shared = shareAddress;
    }
    void configureMulticast() override { m_log->configured = true; }
    void joinGroup(const QHostAddress &group, const QHostAddress &iface) override
    {
        // Addresses are compared as text, so the set must hold the form that
        // QHostAddress::toString() gives, such as 192.168.1.20. A join that fails is not logged.
        if (m_failing.contains(iface.toString()))
            throw std::runtime_error("No such device");
        m_log->joins.append({group, iface});
    }
    void setOutgoingInterface(const QHostAddress &iface) override
    {
        // A failure leaves the earlier choice in m_outgoing, and later sends are recorded with
        // that one.
        if (m_failing.contains(iface.toString()))
            throw std::runtime_error("Network is unreachable");
        m_outgoing = iface;
    }
    bool send(const QByteArray &data, const QHostAddress &group, quint16 port) override
    {
        m_log->sent.push_back(SentDatagram {data, group, port, m_outgoing, m_clock.now()});
        return true;
    }
    std::optional<ReceivedDatagram> receive(qsizetype maxSize) override
    {
        if (incoming.empty())
            return std::nullopt;
        ReceivedDatagram d = incoming.front();
        incoming.pop_front();
        // Mimics a datagram larger than the read limit: with maxSize 4, five bytes come back as
        // empty data with oversized set and the sender kept, while four bytes pass whole. Either
        // way the datagram has left the queue.
        if (d.data.size() > maxSize) {
            d.data.clear();
            d.oversized = true;
        }
        return d;
    }
    void close() override { m_log->closed = true; }

    void deliver(const QByteArray &data, const QString &sender)
    {
        // Queued before the signal, since a directly connected slot runs inside the emit and may
        // call receive() at once.
        incoming.push_back(ReceivedDatagram {data, QHostAddress(sender), false});
        Q_EMIT readyRead();
    }

    std::deque<ReceivedDatagram> incoming;

private:
    std::shared_ptr<SocketLog> m_log;
    const Clock &m_clock;
    QSet<QString> m_failing;
    bool m_failBind;
    QHostAddress m_outgoing;
};

class FakeSocketFactory final : public MulticastSocketFactory
{
public:
    explicit FakeSocketFactory(const Clock &clock)
        : m_clock(clock)
    {
    }

    std::unique_ptr<MulticastSocket> create() override
    {
        logs.push_back(std::make_shared<SocketLog>());
        auto socket = std::make_unique<FakeMulticastSocket>(
            logs.back(), m_clock, failingInterfaces, failBind);
        // Not owning: the pointer is valid only while the caller of create() keeps that socket
        // alive.
        last = socket.get();
        return socket;
    }

    // Sums over every socket ever created here, closed and destroyed ones included.
    std::size_t totalSent() const
    {
        std::size_t n = 0;
        for (const auto &log : logs)
            n += log->sent.size();
        return n;
    }

    std::vector<std::shared_ptr<SocketLog>> logs;
    QSet<QString> failingInterfaces; // interface addresses whose join/outgoing choice fails
    bool failBind = false;
    FakeMulticastSocket *last = nullptr;

private:
    const Clock &m_clock;
};

class FakeMulticastEnvironment final : public MulticastEnvironment
{
public:
    MulticastSettings multicastSettings() const override { return settings; }
    QString ownFingerprint() const override { return fingerprint; }
    std::optional<int> runningServerPort() const override { return serverPort; }

    MulticastSettings settings {QStringLiteral("224.0.0.192"), std::nullopt, 41284};
    QString fingerprint = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
    std::optional<int> serverPort = 41284;
};

// Records every call as one text, in call order.
class FakePeerSink final : public MulticastPeerSink
{
public:
    bool isDiscoverable() const override { return discoverable; }
    bool removeAnnouncedDevice(const QString &ip, const QString &fingerprint) override
    {
        // Recorded whatever removeResult says, so a refused removal shows up in the calls too.
        calls << QStringLiteral("remove ") + ip + u' ' + fingerprint;
        return removeResult;
    }
    void markAnnounced(const QString &fingerprint) override
    {
        calls << QStringLiteral("mark ") + fingerprint;
    }
    // The parameters are taken by value, so they live in the coroutine's own frame. The body never
    // suspends, and the call is on record by the time the caller gets the task back.
    QCoro::Task<> confirmAnnounced(QString ip, int port, QString fingerprint) override
    {
        calls << QStringLiteral("confirm ") + ip + u':' + QString::number(port) + u' '
                + fingerprint;
        co_return;
    }

    bool discoverable = true;
    bool removeResult = true;
    QStringList calls;
};

} // namespace parcelo::test
