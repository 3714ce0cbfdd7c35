#pragma once

#include "net/http/peerfingerprintcache.h"
#include "net/http/peerhttpclientoptions.h"
#include "net/http/peerhttprequest.h"
#include "net/http/peerhttpresult.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <memory>

class QSslSocket;

namespace parcelo {

// Our own HTTP/1.1 client for streamed request bodies (file uploads) on QSslSocket. It
// reads the body in large blocks and keeps a few MiB in the socket, where the general
// client hands a body over in small pieces between two threads. Same certificate, pins,
// phase time-outs and results as PeerHttpClient; kept-alive connections are reused per
// address until idle for the idle time-out.
class PeerUploadClient : public QObject
{
public:
    PeerUploadClient(PeerHttpClientOptions options, QSslConfiguration tls,
        std::shared_ptr<PeerFingerprintCache> pins);
    ~PeerUploadClient() override;

    // A POST of request.streamBody (request.streamLength bytes). Never throws; every
    // failure comes back in the result.
    QCoro::Task<PeerHttpResult> send(PeerHttpRequest request);

    // Kept-alive connections waiting for the next request, over all addresses.
    int idleConnectionCount() const;

private:
    // A kept-alive connection and the fingerprint of the certificate it presented.
    struct Idle
    {
        QSslSocket *socket = nullptr;
        QString fingerprint;
    };

    Idle takeIdle(const QString &key);
    void keepIdle(const QString &key, QSslSocket *socket, const QString &fingerprint);
    void dropIdle(const QString &key, QSslSocket *socket);
    QSslSocket *newSocket();

    PeerHttpClientOptions m_options;
    QSslConfiguration m_tls;
    std::shared_ptr<PeerFingerprintCache> m_pins;
    QHash<QString, QList<Idle>> m_idle;
};

} // namespace parcelo
