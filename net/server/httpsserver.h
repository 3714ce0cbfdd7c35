#pragma once

#include "core/async/clock.h"
#include "net/server/connectionshares.h"
#include "net/server/httpconnection.h"
#include "net/server/progresswatch.h"
#include "net/server/router.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <memory>
#include <unordered_map>
#include <vector>

class QSslServer;
class QSslSocket;

namespace parcelo {

// The TLS listener of the peer protocol: accepts connections, runs one HttpConnection
// per socket and keeps their number under a cap, with a share per peer address and a
// minimum rate for request bodies, so slow or many connections from some hosts cannot
// lock the others out. Asks for, but never requires, a client certificate, so handlers
// can see which certificate a peer proves it holds.
class HttpsServer : public QObject
{
    Q_OBJECT
public:
    // The clock times the progress samples (the system clock when none).
    HttpsServer(QSslCertificate certificate, QSslKey privateKey,
        std::shared_ptr<const Router> router, Clock *clock = nullptr, QObject *parent = nullptr);
    ~HttpsServer() override;

    // Binds and starts accepting; throws std::runtime_error with the system's reason.
    void listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    bool isListening() const;

    // Stops listening and drops every connection, answered or not.
    QCoro::Task<> close();

    int connectionCount() const { return int(m_connections.size()); }
    void setMaxConnections(int max) { m_shares.maxConnections = max; }
    void setShareLimits(const ConnectionShareLimits &limits) { m_shares = limits; }
    void setMinRate(const MinRateLimits &limits) { m_minRate = limits; }
    // Handshakes one address may have running at once; takes effect at listen.
    void setMaxHandshakesPerAddress(int max) { m_maxHandshakesPerAddress = max; }

Q_SIGNALS:
    void connectionCountChanged(int count);

private:
    void acceptPending();
    void adopt(QSslSocket *socket);
    bool makeRoom(const QString &address);
    void forget(HttpConnection *connection);
    void scheduleSampling();
    void sampleProgress();

    QSslCertificate m_certificate;
    QSslKey m_privateKey;
    std::shared_ptr<const Router> m_router;
    QSslServer *m_server = nullptr;
    std::vector<HttpConnection *> m_connections;
    Clock &m_clock;
    ConnectionShareLimits m_shares;
    MinRateLimits m_minRate;
    int m_maxHandshakesPerAddress;
    std::unordered_map<const HttpConnection *, ProgressWatch> m_watches;
    std::unique_ptr<ScheduledCall> m_sampling;
};

// SHA-1 of the certificate's DER bytes as 40 lower-case hex digits.
QString certificateFingerprint(const QSslCertificate &certificate);

} // namespace parcelo
