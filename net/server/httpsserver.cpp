#include "net/server/httpsserver.h"

#include "net/server/serverlimits.h"

#include <QCryptographicHash>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <algorithm>
#include <stdexcept>

namespace parcelo {

HttpsServer::HttpsServer(QSslCertificate certificate, QSslKey privateKey,
    std::shared_ptr<const Router> router, QObject *parent)
    : QObject(parent)
    , m_certificate(std::move(certificate))
    , m_privateKey(std::move(privateKey))
    , m_router(std::move(router))
    , m_maxConnections(kMaxConnections)
{
}

HttpsServer::~HttpsServer()
{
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
    tls.setPeerVerifyMode(QSslSocket::QueryPeer);

    auto *server = new QSslServer(this);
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
    if (int(m_connections.size()) >= m_maxConnections && !makeRoom()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setReadBufferSize(kSocketReadBufferBytes);
    HttpConnection::Peer peer {socket->peerAddress(), socket->peerPort(), std::nullopt};
    const QSslCertificate presented = socket->peerCertificate();
    if (!presented.isNull())
        peer.certificateFingerprint = certificateFingerprint(presented);

    auto *connection = new HttpConnection(socket, m_router, std::move(peer), this);
    m_connections.push_back(connection);
    connect(connection, &HttpConnection::closed, this, [this, connection] { forget(connection); });
    Q_EMIT connectionCountChanged(connectionCount());
    connection->start();
}

bool HttpsServer::makeRoom()
{
    HttpConnection *oldest = nullptr;
    for (HttpConnection *connection : m_connections) {
        if (connection->isIdle()
            && (!oldest || connection->lastActivity() < oldest->lastActivity()))
            oldest = connection;
    }
    if (!oldest)
        return false;
    oldest->abort(); // emits closed(), which forgets it
    return true;
}

void HttpsServer::forget(HttpConnection *connection)
{
    const auto it = std::find(m_connections.begin(), m_connections.end(), connection);
    if (it == m_connections.end())
        return;
    m_connections.erase(it);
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
