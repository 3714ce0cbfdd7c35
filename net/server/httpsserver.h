#pragma once

#include "net/server/httpconnection.h"
#include "net/server/router.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <memory>
#include <vector>

class QSslServer;
class QSslSocket;

namespace parcelo {

// The TLS listener of the peer protocol: accepts connections, runs one HttpConnection
// per socket and keeps their number under a cap. Asks for, but never requires, a client
// certificate, so handlers can see which certificate a peer proves it holds.
class HttpsServer : public QObject
{
    Q_OBJECT
public:
    HttpsServer(QSslCertificate certificate, QSslKey privateKey,
        std::shared_ptr<const Router> router, QObject *parent = nullptr);
    ~HttpsServer() override;

    // Binds and starts accepting; throws std::runtime_error with the system's reason.
    void listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    bool isListening() const;

    // Stops listening and drops every connection, answered or not.
    QCoro::Task<> close();

    int connectionCount() const { return int(m_connections.size()); }
    void setMaxConnections(int max) { m_maxConnections = max; }

Q_SIGNALS:
    void connectionCountChanged(int count);

private:
    void acceptPending();
    void adopt(QSslSocket *socket);
    bool makeRoom();
    void forget(HttpConnection *connection);

    QSslCertificate m_certificate;
    QSslKey m_privateKey;
    std::shared_ptr<const Router> m_router;
    QSslServer *m_server = nullptr;
    std::vector<HttpConnection *> m_connections;
    int m_maxConnections;
};

// SHA-1 of the certificate's DER bytes as 40 lower-case hex digits.
QString certificateFingerprint(const QSslCertificate &certificate);

} // namespace parcelo
