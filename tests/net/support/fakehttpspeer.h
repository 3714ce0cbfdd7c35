#pragma once

// A tiny HTTPS peer for client tests: one QSslServer on 127.0.0.1, a minimal HTTP/1.1
// reader (Content-Length bodies, keep-alive) and a handler that builds each answer. It can
// also misbehave on purpose: never answer, or stop reading the request body.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace parcelo::test {

struct FakeRequest
{
    QByteArray method;
    QUrl target; // path and query as sent
    std::map<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;

    QString path() const { return target.path(); }
    QUrlQuery query() const { return QUrlQuery(target); }
};

struct FakeResponse
{
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    int delayMs = 0; // answer only after this long
};

enum class FakePeerMode {
    Answer, // read each request whole and answer it
    NeverAnswer, // read each request whole, then stay silent
    StopReading, // after the TLS handshake never read again
};

#ifdef PARCELO_TEST_DATA
inline QByteArray readFixture(const QString &name)
{
    QFile file(QStringLiteral(PARCELO_TEST_DATA "/clientcerts/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
#endif

class FakeHttpsPeer
{
public:
#ifdef PARCELO_TEST_DATA
    // certName: "peer_a" or "peer_b" (fixtures under tests/data/clientcerts).
    explicit FakeHttpsPeer(const QString &certName)
        : FakeHttpsPeer(QSslCertificate(readFixture(certName + QStringLiteral(".crt"))),
            QSslKey(readFixture(certName + QStringLiteral(".key")), QSsl::Rsa))
    {
    }
#endif

    FakeHttpsPeer(const QSslCertificate &certificate, const QSslKey &key)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::QueryPeer);
        m_server.setSslConfiguration(tls);
        // QSslServer queues a connection only once its handshake is done, and says so with
        // this signal (newConnection comes earlier, while nothing is pending yet).
        QObject::connect(
            &m_server, &QTcpServer::pendingConnectionAvailable, [this] { acceptAll(); });
    }

    bool listen()
    {
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const
    {
        return m_server.serverPort();
    }
    void close()
    {
        m_server.close();
    }

    FakePeerMode mode = FakePeerMode::Answer;
    std::function<FakeResponse(const FakeRequest &)> handler
        = [](const FakeRequest &) { return FakeResponse {}; };

    std::vector<FakeRequest> requests; // every request read in full
    qint64 bodyBytesReceived = 0; // body bytes of every request, also unfinished ones
    int connections = 0;
    int disconnections = 0; // connections the client closed
    // Fingerprints of the client certificates presented on each connection (empty: none).
    std::vector<QString> clientFingerprints;

private:
    struct Connection
    {
        QPointer<QSslSocket> socket;
        QByteArray buffer;
        bool haveHead = false;
        FakeRequest current;
        qint64 bodyLength = 0;
    };

    void acceptAll()
    {
        while (m_server.hasPendingConnections()) {
            auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
            if (!socket)
                continue;
            ++connections;
            const QSslCertificate client = socket->peerCertificate();
            clientFingerprints.push_back(client.isNull()
                    ? QString()
                    : QString::fromLatin1(
                        QCryptographicHash::hash(client.toDer(), QCryptographicHash::Sha1)
                            .toHex()));
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            if (mode == FakePeerMode::StopReading) {
                // Small buffers: once full, TCP back-pressure stalls the sender.
                socket->setReadBufferSize(16 * 1024);
                continue;
            }
            QObject::connect(socket, &QSslSocket::readyRead, socket,
                [this, connection] { onData(*connection); });
            QObject::connect(socket, &QSslSocket::disconnected, socket, [this, socket] {
                ++disconnections;
                socket->deleteLater();
            });
            if (socket->bytesAvailable() > 0)
                onData(*connection);
        }
    }

    void onData(Connection &c)
    {
        const QByteArray chunk = c.socket->readAll();
        if (c.haveHead)
            bodyBytesReceived += chunk.size();
        c.buffer += chunk;
        for (;;) {
            if (!c.haveHead) {
                const qsizetype end = c.buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                parseHead(c, c.buffer.left(end));
                c.buffer.remove(0, end + 4);
                bodyBytesReceived += c.buffer.size();
                c.haveHead = true;
            }
            if (c.buffer.size() < c.bodyLength) {
                // Keep large bodies out of memory: only their length matters to the tests.
                if (c.bodyLength > 1024 * 1024) {
                    c.bodyLength -= c.buffer.size();
                    c.current.body.clear();
                    c.buffer.clear();
                }
                return;
            }
            c.current.body += c.buffer.left(c.bodyLength);
            c.buffer.remove(0, c.bodyLength);
            c.haveHead = false;
            requests.push_back(c.current);
            if (mode == FakePeerMode::Answer)
                answer(c.socket, handler(c.current));
            c.current = {};
        }
    }

    static void parseHead(Connection &c, const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        c.current.method = requestLine.value(0);
        c.current.target = QUrl::fromEncoded(requestLine.value(1));
        c.bodyLength = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            c.current.headers[name] = value;
            if (name == "content-length")
                c.bodyLength = value.toLongLong();
        }
    }

    static void answer(QPointer<QSslSocket> socket, const FakeResponse &response)
    {
        auto send = [socket, response] {
            if (!socket)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
            out += "Content-Type: " + response.contentType + "\r\n";
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            out += "Connection: keep-alive\r\n\r\n";
            out += response.body;
            socket->write(out);
        };
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, socket, send);
        else
            send();
    }

    QSslServer m_server;
};

} // namespace parcelo::test
