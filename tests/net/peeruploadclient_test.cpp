// The upload client for streamed bodies against the real peer server (HttpsServer with its
// HTTP connection handling) on 127.0.0.1 inside the test's network namespace: whole bodies
// over one kept-alive connection, early refusals, pins on new and reused connections,
// cancel, a body that ends early, and idle connections closing.
#include "net/http/createpeerhttpclient.h"
#include "net/http/peerhttpclients.h"
#include "net/http/peeruploadclient.h"
#include "net/server/httpsserver.h"
#include "net/server/requesthelpers.h"
#include "support/clientfixtures.h"
#include "testutil.h"

#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;
using namespace std::chrono_literals;

namespace {

// These name the fixture certificates. The server presents kPeer's, while kOther only supplies a
// fingerprint that cannot match it.
const QString kPeer = QStringLiteral("peer_a");
const QString kOther = QStringLiteral("peer_b");
const QByteArray kUploadPath = QByteArrayLiteral("/velkor/remote/upload");

QByteArray patterned(qint64 length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    // Multiplying by 7 alone would repeat every 256 bytes, so i / 4096 shifts the values by one
    // per 4 KiB block. Byte 1 is 7 and byte 4097 is 8, which lets the hash reveal neighbouring
    // blocks that were swapped.
    for (qint64 i = 0; i < length; ++i)
        bytes[qsizetype(i)] = char((i * 7 + i / 4096) & 0xff);
    return bytes;
}

// What the upload route saw of one request.
struct Seen
{
    QByteArray sha1;
    qint64 length = 0;
    // The client's port identifies the TCP connection: equal ports in two records mean the
    // connection was reused.
    quint16 remotePort = 0;
    std::optional<QString> clientFingerprint;
    QByteArray contentType;
    QString fileId;
};

// Store reads and records the body, RefuseAtOnce answers 403 without reading or recording
// anything, and ReadSlowly pauses after each chunk so that an upload stays in flight.
enum class RouteMode { Store, RefuseAtOnce, ReadSlowly };

// Runs a real HTTPS server with one upload route and a client that shares its pin cache with the
// test. Tests pick the route's behaviour through mode, send with run, and read what arrived from
// seen.
class PeerUploadClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto router = std::make_shared<Router>();
        router->addRoute(Route {"POST", kUploadPath,
            [this](HttpRequestPtr request) { return handle(std::move(request)); }, std::nullopt});
        server = std::make_unique<HttpsServer>(fixtureCertificate(kPeer),
            QSslKey(readFixture(kPeer + QStringLiteral(".key")), QSsl::Rsa), router);
        // Port 0 lets the system pick a free port, which upload and the pin calls read back from
        // the server.
        server->listen(QHostAddress::LocalHost, 0);
    }

    // The request is taken by value so that it stays alive in the coroutine frame across each
    // co_await.
    QCoro::Task<HttpResponse> handle(HttpRequestPtr request)
    {
        if (mode == RouteMode::RefuseAtOnce) {
            request->body->cancel();
            co_return jsonResponse(403, std::nullopt, QStringLiteral("Invalid token"),
                QStringLiteral("TOKEN_INVALID"));
        }
        QCryptographicHash hash(QCryptographicHash::Sha1);
        Seen seen;
        seen.remotePort = request->remotePort;
        seen.clientFingerprint = request->peerCertificateFingerprint;
        seen.contentType = request->header("content-type");
        seen.fileId = request->queryValue(QStringLiteral("fileId")).value_or(QString());
        std::optional<QByteArray> chunk;
        // An empty optional marks the end of the body, so a body of length 0 leaves the loop with
        // length 0 and the hash of no data.
        for (;;) {
            chunk = co_await request->body->read();
            if (!chunk)
                break;
            hash.addData(*chunk);
            seen.length += chunk->size();
            if (mode == RouteMode::ReadSlowly)
                co_await QCoro::sleepFor(20ms);
        }
        seen.sha1 = hash.result();
        // Recorded only once the read loop is over, which is why tests take an empty list as proof
        // that no upload was accepted whole. The local variable hides the member, hence this->.
        this->seen.push_back(seen);
        co_return jsonResponse(200);
    }

    // The request only points at the device, so the body must outlive the send. The length is
    // passed separately from the device's real size, which lets a test declare more than it holds.
    PeerHttpRequest upload(QIODevice *body, qint64 length, const QString &fileId = {}) const
    {
        PeerHttpRequest request;
        request.method = PeerHttpMethod::Post;
        request.url = QUrl(QStringLiteral("https://127.0.0.1:%1%2")
                               .arg(server->port())
                               .arg(QString::fromLatin1(kUploadPath)));
        request.query = {{QStringLiteral("fileId"), fileId}};
        request.streamBody = body;
        request.streamLength = length;
        request.streamContentType = "image/png";
        return request;
    }

    // Taking the request by value lets a test send a copy, change one field and send it again.
    PeerHttpResult run(PeerHttpRequest request) { return runTask(client.send(std::move(request))); }

    static PeerHttpClientOptions options()
    {
        PeerHttpClientOptions o;
        o.connectTimeout = 5s;
        o.sendTimeout = 10s;
        o.receiveTimeout = 10s;
        o.idleTimeout = kUploadIdleTimeout;
        return o;
    }

    std::unique_ptr<HttpsServer> server;
    RouteMode mode = RouteMode::Store;
    std::vector<Seen> seen;
    // Must stay above client, whose initializer uses it: members are initialized in the order they
    // are declared.
    std::shared_ptr<PeerFingerprintCache> pins = std::make_shared<PeerFingerprintCache>();
    PeerUploadClient client {options(), peerTlsConfiguration(fixtureIdentity()), pins};
};

} // namespace

TEST_F(PeerUploadClientTest, BodiesOfEverySizeArriveWholeOverOneKeptAliveConnection)
{
    // Covers an empty body, a single byte, and two sizes a few bytes past a whole number of MiB,
    // so the last piece is a partial one.
    const std::vector<qint64> lengths {0, 1, 1024 * 1024 + 3, 9 * 1024 * 1024 + 11};
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const QByteArray bytes = patterned(lengths[i]);
        QBuffer body;
        body.setData(bytes);
        body.open(QIODevice::ReadOnly);
        // Starts below zero so that a first report of 0 bytes also passes the check that progress
        // does not go backwards.
        qint64 lastSent = -1;
        PeerHttpRequest request = upload(&body, lengths[i], QString::number(i));
        request.onSendProgress = [&](qint64 sent, qint64 total) {
            EXPECT_GE(sent, lastSent);
            EXPECT_EQ(total, lengths[i]);
            lastSent = sent;
        };
        // Once, when the whole body has gone out: the caller may start its next request.
        int sentCalls = 0;
        qint64 sentBeforeCall = -1;
        request.onSent = [&] {
            ++sentCalls;
            // Keeps the progress seen at this moment, to show below that the final report came
            // before onSent.
            sentBeforeCall = lastSent;
        };

        const PeerHttpResult result = run(request);

        ASSERT_TRUE(result.ok()) << lengths[i] << ": " << result.errorText.toStdString();
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(result.body, nlohmann::ordered_json::object());
        EXPECT_EQ(result.peerFingerprint, fixtureFingerprint(kPeer));
        ASSERT_EQ(seen.size(), i + 1);
        EXPECT_EQ(seen[i].length, lengths[i]);
        EXPECT_EQ(seen[i].sha1, QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
        EXPECT_EQ(seen[i].contentType, "image/png");
        EXPECT_EQ(seen[i].fileId, QString::number(i));
        // The TLS handshake is mutual: the server saw the client's own certificate.
        EXPECT_EQ(seen[i].clientFingerprint, fixtureIdentity().certificateHash);
        // An empty body need not report progress, so lastSent may still be -1 for it; onSent is
        // due even then.
        if (lengths[i] > 0) {
            EXPECT_EQ(lastSent, lengths[i]);
            EXPECT_EQ(sentBeforeCall, lengths[i]);
        }
        EXPECT_EQ(sentCalls, 1);
    }
    for (const Seen &s : seen)
        EXPECT_EQ(s.remotePort, seen.front().remotePort) << "a new connection was opened";
    EXPECT_EQ(client.idleConnectionCount(), 1);
    // No pin was set, yet the cache holds the fingerprint the server showed.
    EXPECT_EQ(
        pins->observedFor(QStringLiteral("127.0.0.1"), server->port()), fixtureFingerprint(kPeer));
}

TEST_F(PeerUploadClientTest, AnswerBeforeTheBodyEndsTheRequestAndTheConnection)
{
    // Large enough that the refusal can arrive while much of the body is still waiting to be sent.
    const QByteArray bytes = patterned(32 * 1024 * 1024);
    QBuffer body;
    body.setData(bytes);
    body.open(QIODevice::ReadOnly);
    mode = RouteMode::RefuseAtOnce;

    const PeerHttpResult refused = run(upload(&body, bytes.size()));

    // An error status counts as a failure, but the status and the parsed JSON body remain
    // available to the caller.
    EXPECT_EQ(refused.failure, PeerHttpFailure::Status) << refused.errorText.toStdString();
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["code"], "TOKEN_INVALID");
    EXPECT_EQ(client.idleConnectionCount(), 0); // the rest of the body is unsent

    mode = RouteMode::Store;
    // The refused upload left the device wherever its reading stopped; without the rewind the
    // second body would come up short.
    body.seek(0);
    const PeerHttpResult stored = run(upload(&body, bytes.size()));
    ASSERT_TRUE(stored.ok()) << stored.errorText.toStdString();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].length, bytes.size());
}

TEST_F(PeerUploadClientTest, PinsAndExpectedFingerprintsHoldOnNewAndReusedConnections)
{
    const QByteArray bytes = patterned(1000);
    QBuffer body;
    body.setData(bytes);
    body.open(QIODevice::ReadOnly);

    // A new connection to a certificate other than the pinned one is refused.
    pins->expect(fixtureFingerprint(kOther), QStringLiteral("127.0.0.1"), server->port());
    const PeerHttpResult pinned = run(upload(&body, bytes.size()));
    EXPECT_EQ(pinned.failure, PeerHttpFailure::Certificate) << pinned.errorText.toStdString();
    // The route was not completed for the refused server, so the pin check came before any upload
    // was accepted.
    EXPECT_TRUE(seen.empty());

    // With the right pin the upload goes through and its connection stays open...
    pins->expect(fixtureFingerprint(kPeer), QStringLiteral("127.0.0.1"), server->port());
    body.seek(0);
    PeerHttpRequest request = upload(&body, bytes.size());
    // Upper case on purpose: fingerprints must match regardless of letter case.
    request.expectedFingerprint = fixtureFingerprint(kPeer).toUpper();
    ASSERT_TRUE(run(request).ok());
    ASSERT_EQ(client.idleConnectionCount(), 1);

    // ...but a request that expects another peer does not use it.
    body.seek(0);
    // The shared pin still names the right peer, so this refusal can only come from the request's
    // own expectation.
    request.expectedFingerprint = fixtureFingerprint(kOther);
    const PeerHttpResult other = run(request);
    EXPECT_EQ(other.failure, PeerHttpFailure::Certificate) << other.errorText.toStdString();
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(PeerUploadClientTest, CancelEndsAnUploadInFlight)
{
    // Slow reads and a 64 MiB body keep the upload from finishing before the cancel takes effect.
    mode = RouteMode::ReadSlowly;
    const QByteArray bytes = patterned(64 * 1024 * 1024);
    QBuffer body;
    body.setData(bytes);
    body.open(QIODevice::ReadOnly);
    auto token = std::make_shared<CancelToken>();
    PeerHttpRequest request = upload(&body, bytes.size());
    request.cancelToken = token;
    // The cancel comes from inside the client's own progress callback, so the client must cope
    // with being cancelled while it is reporting. Waiting for sent > 0 makes sure the body is
    // already under way.
    request.onSendProgress = [&](qint64 sent, qint64) {
        if (sent > 0)
            token->cancel();
    };

    const PeerHttpResult result = run(request);

    EXPECT_EQ(result.failure, PeerHttpFailure::Cancelled) << result.errorText.toStdString();
    EXPECT_EQ(client.idleConnectionCount(), 0);
    EXPECT_TRUE(seen.empty());
    // The server learns of the closed connection a little later, so its count is polled.
    EXPECT_TRUE(waitUntil([&] { return server->connectionCount() == 0; }));
}

TEST_F(PeerUploadClientTest, BodyShorterThanDeclaredFailsTheRequest)
{
    QBuffer body;
    body.setData(patterned(100));
    body.open(QIODevice::ReadOnly);

    // 5000 bytes are declared but the device ends after 100. The client cannot complete the
    // request as announced, so it must fail instead of waiting for more data.
    const PeerHttpResult result = run(upload(&body, 5000));

    EXPECT_EQ(result.failure, PeerHttpFailure::Connection);
    EXPECT_TRUE(result.errorText.startsWith(QStringLiteral("The body ended after 100 of 5000")))
        << result.errorText.toStdString();
    EXPECT_TRUE(seen.empty());
}

TEST_F(PeerUploadClientTest, IdleConnectionClosesAfterTheIdleTimeout)
{
    PeerHttpClientOptions shortIdle = options();
    shortIdle.idleTimeout = 1s;
    // A client of its own, because the fixture's was already built with the longer-lived default
    // options; server and pins are shared.
    PeerUploadClient quick(shortIdle, peerTlsConfiguration(fixtureIdentity()), pins);
    QBuffer body;
    body.setData(patterned(10));
    body.open(QIODevice::ReadOnly);

    ASSERT_TRUE(runTask(quick.send(upload(&body, 10))).ok());
    EXPECT_EQ(quick.idleConnectionCount(), 1);
    EXPECT_TRUE(waitUntil([&] { return quick.idleConnectionCount() == 0; }, 5s));
    // Both sides must let go: the client drops its idle entry and the server sees the connection
    // close.
    EXPECT_TRUE(waitUntil([&] { return server->connectionCount() == 0; }, 5s));

    body.seek(0);
    ASSERT_TRUE(runTask(quick.send(upload(&body, 10))).ok());
    ASSERT_EQ(seen.size(), 2u);
    // Different client ports show that the second upload opened a new connection instead of
    // writing to the closed one.
    EXPECT_NE(seen[0].remotePort, seen[1].remotePort);
}
