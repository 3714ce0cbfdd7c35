#include "net/http/peeruploadclient.h"

#include "net/http/peeruploadexchange.h"

#include <QNetworkProxy>
#include <QSslSocket>
#include <QTimer>
#include <QUrlQuery>

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {

// The socket's own child timer that ends it after an idle time (kept for the next one).
const QString kIdleTimerName = u"parcelo-idle-timer"_s;

QByteArray requestHead(const QUrl &url, const PeerHttpRequest &request)
{
    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(u':'))
        host = u'[' + host + u']';
    QByteArray head;
    head.reserve(512);
    head += "POST " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\n";
    head += "Host: " + host.toLatin1() + ':' + QByteArray::number(url.port(443)) + "\r\n";
    head += "Content-Type: " + request.streamContentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(request.streamLength) + "\r\n";
    // Never asks for a compressed answer, so nothing needs decoding.
    head += "Accept-Encoding: identity\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    return head;
}

} // namespace

PeerUploadClient::PeerUploadClient(PeerHttpClientOptions options, QSslConfiguration tls,
    std::shared_ptr<PeerFingerprintCache> pins)
    : m_options(options)
    , m_tls(std::move(tls))
    , m_pins(std::move(pins))
{
}

PeerUploadClient::~PeerUploadClient() = default;

int PeerUploadClient::idleConnectionCount() const
{
    int count = 0;
    for (const auto &sockets : m_idle)
        count += int(sockets.size());
    return count;
}

QSslSocket *PeerUploadClient::newSocket()
{
    auto *socket = new QSslSocket(this);
    // Peers live on the local network: never route them through a proxy.
    socket->setProxy(QNetworkProxy::NoProxy);
    socket->setSslConfiguration(m_tls);
    return socket;
}

PeerUploadClient::Idle PeerUploadClient::takeIdle(const QString &key)
{
    auto it = m_idle.find(key);
    while (it != m_idle.end() && !it->isEmpty()) {
        Idle idle = it->takeLast();
        QSslSocket *socket = idle.socket;
        disconnect(socket, nullptr, this, nullptr);
        // The idle timer stays with the socket for its next idle time.
        if (auto *timer = socket->findChild<QTimer *>(kIdleTimerName, Qt::FindDirectChildrenOnly)) {
            timer->stop();
            disconnect(timer, nullptr, this, nullptr);
        }
        // Bytes on an idle connection (a close alert, anything else) make it unusable.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->isEncrypted()
            && socket->bytesAvailable() == 0)
            return idle;
        socket->abort();
        socket->deleteLater();
    }
    return {};
}

void PeerUploadClient::keepIdle(const QString &key, QSslSocket *socket, const QString &fingerprint)
{
    m_idle[key].append(Idle {socket, fingerprint});
    auto *timer = socket->findChild<QTimer *>(kIdleTimerName, Qt::FindDirectChildrenOnly);
    if (!timer) {
        timer = new QTimer(socket);
        timer->setObjectName(kIdleTimerName);
        timer->setSingleShot(true);
    }
    connect(timer, &QTimer::timeout, this, [this, key, socket] {
        socket->disconnectFromHost(); // a timer turn, not one of the socket's own signals
        dropIdle(key, socket);
    });
    timer->start(m_options.idleTimeout);
    connect(
        socket, &QSslSocket::disconnected, this, [this, key, socket] { dropIdle(key, socket); });
    connect(socket, &QSslSocket::readyRead, this, [this, key, socket] { dropIdle(key, socket); });
}

void PeerUploadClient::dropIdle(const QString &key, QSslSocket *socket)
{
    const auto it = m_idle.find(key);
    if (it == m_idle.end()
        || it->removeIf([socket](const Idle &idle) { return idle.socket == socket; }) == 0)
        return;
    if (it->isEmpty())
        m_idle.erase(it);
    disconnect(socket, nullptr, this, nullptr);
    // Also called from the socket's own signals: deleting it later closes it safely.
    socket->deleteLater();
}

QCoro::Task<PeerHttpResult> PeerUploadClient::send(PeerHttpRequest request)
{
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        PeerHttpResult cancelled;
        cancelled.failure = PeerHttpFailure::Cancelled;
        cancelled.errorText = u"Request cancelled"_s;
        co_return cancelled;
    }
    QUrl url = request.url;
    if (!request.query.empty()) {
        QUrlQuery query(url);
        for (const auto &[key, value] : request.query)
            query.addQueryItem(key, value);
        url.setQuery(query);
    }
    const QString host = url.host();
    const int port = url.port(443);
    const QString key = PeerFingerprintCache::keyFor(host, port);
    const QByteArray head = requestHead(url, request);
    QPointer<PeerUploadClient> self(this);

    for (int attempt = 0;; ++attempt) {
        const Idle idle = takeIdle(key);
        QSslSocket *socket = idle.socket;
        const bool reused = socket != nullptr;
        if (!socket)
            socket = newSocket();
        QPointer<QSslSocket> guard(socket);
        auto exchange = std::make_unique<PeerUploadExchange>(
            socket, reused, m_options, m_pins, request, host, port, head, idle.fingerprint);
        exchange->start();
        co_await exchange->finished();
        if (!self)
            co_return exchange->result();
        // The peer closed a kept-alive connection just as it was taken: once more on a new
        // one, from the start of the body.
        if (exchange->failedOnStaleConnection() && attempt == 0 && request.streamBody
            && request.streamBody->seek(0)) {
            if (guard)
                guard->deleteLater();
            continue;
        }
        PeerHttpResult result = exchange->result();
        if (guard) {
            if (exchange->isReusable())
                keepIdle(key, guard, exchange->peerFingerprint());
            else {
                guard->abort();
                guard->deleteLater();
            }
        }
        co_return result;
    }
}

} // namespace parcelo
