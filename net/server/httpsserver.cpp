#include "net/server/httpsserver.h"

#include "core/log/logger.h"
#include "net/server/serverlimits.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <algorithm>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace parcelo {

namespace {

const Logger &serverLog()
{
    static const Logger logger(QStringLiteral("Server"));
    return logger;
}

// One text per host: an IPv4 peer seen through an IPv6 socket counts as itself.
QString peerAddressText(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

// TLS 1.3 suites as the library offers them; on TLS 1.2 only forward-secret AEAD suites:
// the CBC ones are open to padding-oracle timing (Lucky13), the static-RSA ones to
// decrypting recorded traffic once the key leaks.
QList<QSslCipher> offeredCiphers()
{
    QList<QSslCipher> offered;
    for (const QSslCipher &cipher : QSslConfiguration::supportedCiphers()) {
        const QString name = cipher.name();
        const bool tls13 = cipher.protocol() == QSsl::TlsV1_3;
        const bool aead = name.contains(QLatin1String("-GCM-"))
            || name.contains(QLatin1String("CHACHA20-POLY1305"));
        if (tls13 || (name.startsWith(QLatin1String("ECDHE-")) && aead))
            offered.append(cipher);
    }
    return offered;
}

// The TLS listener, with a share of the handshake slots per peer address: a connection
// from an address that already has its share of handshakes running is closed before its
// handshake starts, so silent sockets from one host cannot hold every slot until their
// time-outs while the other peers wait in the kernel's backlog.
class SharedHandshakeServer final : public QSslServer
{
public:
    SharedHandshakeServer(int maxPerAddress, QObject *parent)
        : QSslServer(parent)
        , m_maxPerAddress(maxPerAddress)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        sockaddr_storage peer {};
        socklen_t length = sizeof peer;
        if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&peer), &length) != 0) {
            ::close(int(descriptor));
            return;
        }
        const QString address
            = peerAddressText(QHostAddress(reinterpret_cast<const sockaddr *>(&peer)));
        if (m_running.value(address) >= m_maxPerAddress) {
            ::close(int(descriptor));
            return;
        }
        QSslServer::incomingConnection(descriptor);
        // The base made the socket for this descriptor as a child (or closed it at once).
        for (QSslSocket *socket : findChildren<QSslSocket *>(Qt::FindDirectChildrenOnly)) {
            if (socket->socketDescriptor() == descriptor && !m_tracked.contains(socket)) {
                track(socket, address);
                break;
            }
        }
    }

private:
    // Counts the socket's handshake until it ends: encrypted (the socket moves on to the
    // server's connections) or failed, timed out or dropped (the socket is deleted).
    void track(QSslSocket *socket, const QString &address)
    {
        ++m_running[address];
        m_tracked.insert(socket);
        const auto end = [this, socket, address] {
            if (!m_tracked.remove(socket))
                return;
            if (--m_running[address] <= 0)
                m_running.remove(address);
        };
        // Not this server as the context: QSslServer cuts the socket's connections to itself
        // once it is encrypted, which would cut these before they ran.
        connect(socket, &QSslSocket::encrypted, &m_context, end);
        connect(socket, &QObject::destroyed, &m_context, end);
    }

    QObject m_context;
    int m_maxPerAddress;
    QHash<QString, int> m_running;
    QSet<const QObject *> m_tracked;
};

} // namespace

HttpsServer::HttpsServer(QSslCertificate certificate, QSslKey privateKey,
    std::shared_ptr<const Router> router, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_certificate(std::move(certificate))
    , m_privateKey(std::move(privateKey))
    , m_router(std::move(router))
    , m_clock(clock ? *clock : Clock::system())
    , m_shares {kMaxConnections, kMaxConnectionsPerAddress}
    , m_minRate {kMinBodyBytesPerSecond, kBodyRateGrace, kBodyIdleTimeout}
    , m_maxHandshakesPerAddress(kMaxHandshakesPerAddress)
{
}

HttpsServer::~HttpsServer()
{
    m_sampling.reset();
    for (HttpConnection *connection : std::exchange(m_connections, {})) {
        disconnect(connection, nullptr, this, nullptr);
        connection->abort();
        delete connection;
    }
    delete m_server;
}

void HttpsServer::listen(const QHostAddress &address, quint16 port)
{
    if (m_server)
        throw std::logic_error("HTTPS server already listening");
    if (m_certificate.isNull() || m_privateKey.isNull())
        throw std::runtime_error("HTTPS server has no certificate or private key");

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(m_certificate);
    tls.setPrivateKey(m_privateKey);
    tls.setCaCertificates({});
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setCiphers(offeredCiphers());
    tls.setPeerVerifyMode(QSslSocket::QueryPeer);

    auto *server = new SharedHandshakeServer(m_maxHandshakesPerAddress, this);
    server->setSslConfiguration(tls);
    server->setHandshakeTimeout(int(kHandshakeTimeout.count()));
    server->setMaxPendingConnections(kMaxPendingHandshakes);
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &HttpsServer::acceptPending);
    if (!server->listen(address, port)) {
        const QString reason = server->errorString();
        delete server;
        throw std::runtime_error(reason.toStdString());
    }
    m_server = server;
}

quint16 HttpsServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

bool HttpsServer::isListening() const
{
    return m_server && m_server->isListening();
}

QCoro::Task<> HttpsServer::close()
{
    if (m_server) {
        m_server->close();
        // Deleting the listener also drops the sockets still in their handshake.
        delete m_server;
        m_server = nullptr;
    }
    m_sampling.reset();
    m_watches.clear();
    for (HttpConnection *connection : std::exchange(m_connections, {})) {
        disconnect(connection, nullptr, this, nullptr);
        connection->abort();
        connection->deleteLater();
    }
    Q_EMIT connectionCountChanged(0);
    co_return;
}

void HttpsServer::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        if (socket)
            adopt(socket);
    }
}

void HttpsServer::adopt(QSslSocket *socket)
{
    if (!makeRoom(peerAddressText(socket->peerAddress()))) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setReadBufferSize(kSocketReadBufferBytes);
    // An answer is one small write that ends the exchange: it goes out at once, not after
    // the peer's acknowledgement of earlier bytes.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    HttpConnection::Peer peer {socket->peerAddress(), socket->peerPort(), std::nullopt};
    const QSslCertificate presented = socket->peerCertificate();
    if (!presented.isNull())
        peer.certificateFingerprint = certificateFingerprint(presented);

    auto *connection = new HttpConnection(socket, m_router, std::move(peer), this);
    m_connections.push_back(connection);
    connect(connection, &HttpConnection::closed, this, [this, connection] { forget(connection); });
    m_watches.emplace(connection, ProgressWatch(m_minRate))
        .first->second.update(connection->progressSample(), m_clock.now());
    Q_EMIT connectionCountChanged(connectionCount());
    connection->start();
    scheduleSampling();
}

bool HttpsServer::makeRoom(const QString &address)
{
    const Clock::TimePoint now = m_clock.now();
    std::vector<ConnectionStanding> open;
    open.reserve(m_connections.size());
    for (HttpConnection *connection : m_connections) {
        const ProgressSample sample = connection->progressSample();
        const auto watch = m_watches.find(connection);
        open.push_back(ConnectionStanding {connection, peerAddressText(connection->peer().address),
            connection->isIdle(), connection->lastActivity(),
            sample.phase != ProgressSample::Phase::other && sample.waitingForPeer,
            watch != m_watches.end() ? watch->second.rate(now) : 0.0});
    }
    const ConnectionAdmission admission = admitConnection(open, address, m_shares);
    switch (admission.kind) {
    case ConnectionAdmission::Kind::admit:
        return true;
    case ConnectionAdmission::Kind::refuse:
        return false;
    case ConnectionAdmission::Kind::evict:
        break;
    }
    for (HttpConnection *connection : m_connections) {
        if (connection == admission.victim) {
            connection->abort(); // emits closed(), which forgets it
            return true;
        }
    }
    return false;
}

void HttpsServer::scheduleSampling()
{
    if (m_sampling || m_connections.empty())
        return;
    m_sampling = m_clock.schedule(kProgressSampleInterval, [this] {
        m_sampling.reset();
        sampleProgress();
        scheduleSampling();
    });
}

void HttpsServer::sampleProgress()
{
    const Clock::TimePoint now = m_clock.now();
    std::vector<HttpConnection *> tooSlow;
    for (HttpConnection *connection : m_connections) {
        auto watch = m_watches.find(connection);
        if (watch == m_watches.end())
            watch = m_watches.emplace(connection, ProgressWatch(m_minRate)).first;
        if (watch->second.update(connection->progressSample(), now))
            tooSlow.push_back(connection);
    }
    for (HttpConnection *connection : tooSlow) {
        serverLog().fine(QStringLiteral("Closed a connection of ")
            + peerAddressText(connection->peer().address)
            + QStringLiteral(": its request body arrives below the minimum rate"));
        connection->abort(); // emits closed(), which forgets it
    }
}

void HttpsServer::forget(HttpConnection *connection)
{
    const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    if (it == m_connections.end())
        return;
    m_connections.erase(it);
    m_watches.erase(connection);
    disconnect(connection, nullptr, this, nullptr);
    connection->deleteLater();
    Q_EMIT connectionCountChanged(connectionCount());
}

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha1).toHex());
}

} // namespace parcelo
