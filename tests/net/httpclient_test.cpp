/*
 * Exercises the peer HTTP client over real loopback sockets, mostly against a fake TLS peer that
 * records what reaches it. A test sets the peer's mode or handler, builds a client from options
 * and the fixture's pin cache, sends a request and checks the kind of failure together with the
 * peer's own counts. To test one time limit, the limits of the other phases are made long, so the
 * reported failure shows which one ran out. A client gets the pin cache that is current when it is
 * made, so a test that swaps the cache has to do so first. The last tests cover the ready-made
 * clients with their limits and the request that shows a running instance.
 */
#include "fakeclock.h"
#include "net/http/createpeerhttpclient.h"
#include "net/http/peerhttpclients.h"
#include "net/http/showrequest.h"
#include "net/server/showtoken.h"
#include "support/clientfixtures.h"
#include "support/fakehttpspeer.h"
#include "testutil.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

const QString kA = QStringLiteral("peer_a");
const QString kB = QStringLiteral("peer_b");

// A body of any length made up on the fly, so a huge upload costs no memory here.
class GeneratedBody : public QIODevice
{
public:
    explicit GeneratedBody(qint64 length)
        : m_length(length)
    {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return m_length; }

protected:
    // Gives out no more than what is left after the current position. With a length of 10 and a
    // position of 6, a read of up to 8 bytes yields 4; at position 10 nothing is left and -1 tells
    // the reader that the data has ended.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_length - pos());
        if (n <= 0)
            return -1;
        std::fill_n(data, n, 'x');
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_length;
};

// Lets a test start a request and go on while it waits, which runTask does not allow. The request
// is taken by value, so the coroutine keeps its own copy across the suspension. The client and the
// result are only pointed to and have to outlive the task.
QCoro::Task<void> sendInto(
    PeerHttpClient *client, PeerHttpRequest request, std::optional<PeerHttpResult> *out)
{
    *out = co_await client->send(std::move(request));
}

// Half a second for each phase keeps the tests that wait for a time-out quick. Tests lengthen the
// phases in which they expect no time-out.
PeerHttpClientOptions shortOptions()
{
    PeerHttpClientOptions options;
    options.connectTimeout = 500ms;
    options.sendTimeout = 500ms;
    options.receiveTimeout = 500ms;
    return options;
}

class PeerHttpClientTest : public ::testing::Test
{
protected:
    // Hands over the cache that pins points to at this moment. A later change inside that cache
    // reaches the client, but assigning another cache to pins does not.
    std::unique_ptr<PeerHttpClient> makeClient(PeerHttpClientOptions options = shortOptions())
    {
        return std::make_unique<PeerHttpClient>(
            options, peerTlsConfiguration(fixtureIdentity()), pins);
    }

    static PeerHttpRequest get(
        quint16 port, const QString &path = QStringLiteral("/velkor/remote/info"))
    {
        PeerHttpRequest request;
        request.url = QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path));
        return request;
    }

    // The request is a copy, so a test can alter its own and send it again.
    PeerHttpResult run(PeerHttpClient &client, PeerHttpRequest request)
    {
        return runTask(client.send(std::move(request)));
    }

    std::shared_ptr<PeerFingerprintCache> pins = std::make_shared<PeerFingerprintCache>();
};

} // namespace

TEST_F(PeerHttpClientTest, GetWithQueryDecodesJsonAnswerAndPresentsClientCertificate)
{
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    peer.handler = [](const FakeRequest &) {
        return FakeResponse {200, R"({"alias":"Desk","port":50000})"};
    };
    auto client = makeClient();
    PeerHttpRequest request = get(peer.port());
    request.query = {{QStringLiteral("deviceId"), QStringLiteral("abc")},
        {QStringLiteral("announce"), QStringLiteral("true")}};

    const PeerHttpResult result = run(*client, request);

    // The error text is printed on failure, since the result alone would not tell why the request
    // went wrong.
    ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, Json::parse(R"({"alias":"Desk","port":50000})"));
    EXPECT_EQ(result.peerFingerprint, fixtureFingerprint(kA));
    ASSERT_EQ(peer.requests.size(), 1u);
    EXPECT_EQ(peer.requests[0].method, "GET");
    // The query is compared in its encoded form, with the pairs in the order in which they were
    // given.
    EXPECT_EQ(peer.requests[0].target.toString(QUrl::FullyEncoded),
        QStringLiteral("/velkor/remote/info?deviceId=abc&announce=true"));
    // No pin was set in this test: the cache notes the certificate a peer presents even when
    // nothing was expected of it.
    EXPECT_EQ(pins->observedFor(QStringLiteral("127.0.0.1"), peer.port()), fixtureFingerprint(kA));
    ASSERT_EQ(peer.clientFingerprints.size(), 1u);
    EXPECT_EQ(peer.clientFingerprints[0], fixtureIdentity().certificateHash);
}

TEST_F(PeerHttpClientTest, PostSendsJsonBodyInFieldOrder)
{
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    auto client = makeClient();
    PeerHttpRequest request = get(peer.port(), QStringLiteral("/velkor/remote/hello"));
    request.method = PeerHttpMethod::Post;
    request.jsonBody = Json {{"alias", "Me"}, {"deviceModel", nullptr}, {"port", 41284}};

    const PeerHttpResult result = run(*client, request);

    ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
    ASSERT_EQ(peer.requests.size(), 1u);
    EXPECT_EQ(peer.requests[0].method, "POST");
    EXPECT_EQ(peer.requests[0].headers["content-type"], "application/json");
    // Compared byte for byte: the body is compact, and a null field is sent as null instead of
    // being left out.
    EXPECT_EQ(peer.requests[0].body, R"({"alias":"Me","deviceModel":null,"port":41284})");
}

TEST_F(PeerHttpClientTest, AnswersOutside2xxAreFailuresThatKeepStatusAndBody)
{
    struct Case
    {
        int status;
        QByteArray body;
        Json expectedBody;
    };
    // The body survives whatever the status is. JSON is decoded although the peer labels it
    // text/plain, text that is not JSON becomes a JSON string, and an empty body becomes null.
    const std::vector<Case> cases = {
        {423, R"({"message":"Password required"})", Json {{"message", "Password required"}}},
        {412, R"({"message":"Self-discovered"})", Json {{"message", "Self-discovered"}}},
        {500, "Internal Server Error", Json("Internal Server Error")},
        // A redirect is not followed: a peer cannot send this client elsewhere.
        {302, "", nullptr},
    };
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    auto client = makeClient();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // The handler refers to the current case and is replaced in each round, before the next
        // request is sent.
        peer.handler = [&c](const FakeRequest &) {
            return FakeResponse {c.status, c.body, "text/plain"};
        };
        const PeerHttpResult result = run(*client, get(peer.port()));
        EXPECT_EQ(result.failure, PeerHttpFailure::Status) << result.errorText.toStdString();
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.body, c.expectedBody);
    }
    // One request for each case shows that the client does not repeat a failed one.
    EXPECT_EQ(peer.requests.size(), cases.size());
}

TEST_F(PeerHttpClientTest, AnswerLargerThanTheCapIsRefused)
{
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    // The two quotes count as well, so the answer is three bytes over the cap, while the string
    // decoded from it has one character more than the cap.
    const QByteArray big = '"' + QByteArray(kMaxPeerAnswerBytes + 1, 'x') + '"';
    peer.handler = [&big](const FakeRequest &) { return FakeResponse {200, big}; };
    // A megabyte through TLS can take longer than the short phases on a busy machine, and
    // a time-out would hide the cap: the phases here are long.
    PeerHttpClientOptions options;
    options.connectTimeout = 10s;
    options.sendTimeout = 10s;
    options.receiveTimeout = 10s;
    auto client = makeClient(options);

    const PeerHttpResult result = run(*client, get(peer.port()));

    EXPECT_EQ(result.failure, PeerHttpFailure::AnswerTooLarge);
    // An answer that is too large is dropped whole, so callers cannot mistake a part of it for the
    // answer.
    EXPECT_FALSE(result.hasAnswer());

    // A request whose answer grows with what it asks for raises the cap, and only it.
    PeerHttpRequest larger = get(peer.port());
    // The limit is inclusive: an answer of exactly this size is taken, and lowering the limit by a
    // single byte below makes the same answer fail.
    larger.maxAnswerBytes = big.size();
    const PeerHttpResult taken = run(*client, larger);
    EXPECT_TRUE(taken.ok()) << taken.errorText.toStdString();
    EXPECT_EQ(taken.body.get<std::string>().size(), size_t(kMaxPeerAnswerBytes + 1));
    larger.maxAnswerBytes = big.size() - 1;
    EXPECT_EQ(run(*client, larger).failure, PeerHttpFailure::AnswerTooLarge);
}

TEST_F(PeerHttpClientTest, ConnectTimeoutWhenTlsNeverCompletes)
{
    // Accepts TCP connections and never says a word, so the TLS handshake hangs.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // The sockets are children of the server that accepted them. Declared after it, this list is
    // destroyed first, and the sockets leave their parent before the server would delete them a
    // second time.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (silent.hasPendingConnections())
            held.emplace_back(silent.nextPendingConnection());
    });
    // Only the connect limit stays at half a second. TCP connects at once here, so the time-out
    // shows that the handshake belongs to the connect phase.
    PeerHttpClientOptions options = shortOptions();
    options.sendTimeout = 10s;
    options.receiveTimeout = 10s;
    auto client = makeClient(options);

    QElapsedTimer elapsed;
    elapsed.start();
    const PeerHttpResult result = run(*client, get(silent.serverPort()));

    EXPECT_EQ(result.failure, PeerHttpFailure::ConnectTimeout) << result.errorText.toStdString();
    EXPECT_TRUE(result.isConnectionError());
    // Well below the 10 s of the other phases, so a wait that ended by one of those would fail
    // here.
    EXPECT_LT(elapsed.elapsed(), 5000);
}

TEST_F(PeerHttpClientTest, SendTimeoutWhenThePeerStopsReadingTheBody)
{
    FakeHttpsPeer peer(kA);
    peer.mode = FakePeerMode::StopReading;
    ASSERT_TRUE(peer.listen());
    PeerHttpClientOptions options = shortOptions();
    options.connectTimeout = 10s;
    options.receiveTimeout = 10s;
    auto client = makeClient(options);
    // One GiB is far more than the socket buffers between the two sides take in, so writing has to
    // stall once the peer stops reading. The body is only pointed to by the request and must live
    // until the result is there.
    GeneratedBody body(qint64(1) << 30);
    PeerHttpRequest request = get(peer.port(), QStringLiteral("/velkor/remote/upload"));
    request.method = PeerHttpMethod::Post;
    request.streamBody = &body;
    request.streamLength = body.size();

    const PeerHttpResult result = run(*client, request);

    EXPECT_EQ(result.failure, PeerHttpFailure::SendTimeout) << result.errorText.toStdString();
}

TEST_F(PeerHttpClientTest, ReceiveTimeoutWhenThePeerNeverAnswers)
{
    FakeHttpsPeer peer(kA);
    peer.mode = FakePeerMode::NeverAnswer;
    ASSERT_TRUE(peer.listen());
    PeerHttpClientOptions options = shortOptions();
    options.connectTimeout = 10s;
    options.sendTimeout = 10s;
    auto client = makeClient(options);

    // Neither request has a body. The send phase must end all the same, or the receive limit would
    // not begin and the failure would be another one.
    for (PeerHttpMethod method : {PeerHttpMethod::Get, PeerHttpMethod::Post}) {
        PeerHttpRequest request = get(peer.port());
        request.method = method;
        const PeerHttpResult result = run(*client, request);
        EXPECT_EQ(result.failure, PeerHttpFailure::ReceiveTimeout)
            << result.errorText.toStdString();
        // The peer was reached and took the request, which sets this apart from a connect
        // time-out.
        EXPECT_FALSE(result.isConnectionError());
    }
    // Each request arrived once, so a time-out does not lead to a second attempt.
    EXPECT_EQ(peer.requests.size(), 2u);
}

TEST_F(PeerHttpClientTest, EachPhaseTimerStopsWhenItsPhaseEnds)
{
    // The answer takes longer than the connect and send limits together, but within the
    // receive limit: only the receive limit applies to it.
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    peer.handler = [](const FakeRequest &) {
        return FakeResponse {200, "{}", "application/json", 900};
    };
    // The answer is held back for 900 ms, against 300 + 300 = 600 ms for connecting and sending. A
    // timer left running from either phase would end the request before the answer came.
    PeerHttpClientOptions options = shortOptions();
    options.connectTimeout = 300ms;
    options.sendTimeout = 300ms;
    options.receiveTimeout = 5s;
    auto client = makeClient(options);

    const PeerHttpResult result = run(*client, get(peer.port()));

    EXPECT_TRUE(result.ok()) << result.errorText.toStdString();
}

TEST_F(PeerHttpClientTest, NoReceiveLimitWaitsForASlowAnswer)
{
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    peer.handler = [](const FakeRequest &) {
        return FakeResponse {200, "{}", "application/json", 1200};
    };
    PeerHttpClientOptions options = shortOptions();
    // An empty limit turns the receive timer off. The 1200 ms delay exceeds the half seconds of
    // connecting and sending together, so neither of those may be applied to the wait.
    options.receiveTimeout = std::nullopt;
    auto client = makeClient(options);

    EXPECT_TRUE(run(*client, get(peer.port())).ok());
}

TEST_F(PeerHttpClientTest, IdleConnectionIsClosedAfterTheIdleTimeout)
{
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    PeerHttpClientOptions options = shortOptions();
    options.idleTimeout = 1s;
    auto client = makeClient(options);

    ASSERT_TRUE(run(*client, get(peer.port())).ok());
    ASSERT_TRUE(run(*client, get(peer.port())).ok());
    EXPECT_EQ(peer.connections, 1); // kept alive and reused
    // The client is still alive during this wait, so it is the idle limit that closes the
    // connection and not the client's destruction. Five seconds leave ample room for a limit of
    // one.
    EXPECT_TRUE(waitUntil([&] { return peer.disconnections == 1; }, 5s));
}

TEST_F(PeerHttpClientTest, RefusedConnectionIsAConnectionError)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // The number has to be read while the probe listens. Once it is closed, nothing accepts
    // connections on that port and the attempt is refused.
    const quint16 closedPort = probe.serverPort();
    probe.close();
    auto client = makeClient();

    const PeerHttpResult result = run(*client, get(closedPort));

    EXPECT_EQ(result.failure, PeerHttpFailure::Connection);
    EXPECT_TRUE(result.isConnectionError());
    EXPECT_FALSE(result.errorText.isEmpty());
}

TEST_F(PeerHttpClientTest, CancelEndsAWaitingRequest)
{
    FakeHttpsPeer peer(kA);
    peer.mode = FakePeerMode::NeverAnswer;
    ASSERT_TRUE(peer.listen());
    PeerHttpClientOptions options = shortOptions();
    // With no receive limit and a peer that stays silent, only the token can end this request.
    options.receiveTimeout = std::nullopt;
    auto client = makeClient(options);
    auto token = std::make_shared<CancelToken>();
    PeerHttpRequest request = get(peer.port());
    request.cancelToken = token;

    std::optional<PeerHttpResult> result;
    auto task = sendInto(client.get(), request, &result);
    // Cancelling before the peer has the request would test the unsent case, which has its own
    // check below.
    ASSERT_TRUE(waitUntil([&] { return peer.requests.size() == 1; }));
    // Cancelling is final for a token. The request keeps pointing to it, so sending the same
    // request again is cancelled from the start.
    token->cancel();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->failure, PeerHttpFailure::Cancelled);

    // A token cancelled before the request keeps it from being sent at all.
    EXPECT_EQ(run(*client, request).failure, PeerHttpFailure::Cancelled);
    EXPECT_EQ(peer.requests.size(), 1u);
}

TEST_F(PeerHttpClientTest, PinnedFingerprintAcceptedOtherRefused)
{
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    const QString ip = QStringLiteral("127.0.0.1");

    // The pin is given in upper case and still has to match the certificate.
    pins->expect(fixtureFingerprint(kA).toUpper(), ip, peer.port());
    EXPECT_TRUE(run(*makeClient(), get(peer.port())).ok());

    auto refusing = std::make_shared<PeerFingerprintCache>();
    refusing->expect(fixtureFingerprint(kB), ip, peer.port());
    // Swapped before makeClient, which passes the cache on. The new client also has no open
    // connection, so the pin is tested in a handshake of its own.
    pins = refusing;
    const PeerHttpResult refused = run(*makeClient(), get(peer.port()));
    EXPECT_EQ(refused.failure, PeerHttpFailure::Certificate) << refused.errorText.toStdString();
    EXPECT_FALSE(refused.hasAnswer());
    // The refused certificate is recorded too, so a caller can learn which one was presented in
    // place of the expected one.
    EXPECT_EQ(refusing->observedFor(ip, peer.port()), fixtureFingerprint(kA));
    // The count is still that of the accepted request: a refusal comes before anything of the
    // request reaches the peer.
    EXPECT_EQ(peer.requests.size(), 1u);
}

TEST_F(PeerHttpClientTest, PinSetLaterBindsAKeptAliveConnection)
{
    // The first request opens a connection that stays open for reuse; a pin set afterwards
    // must still refuse its certificate, although no new handshake takes place.
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    auto client = makeClient();
    ASSERT_TRUE(run(*client, get(peer.port())).ok());

    // Changes the cache the client already holds. Assigning a new cache to pins would leave this
    // client without the pin.
    pins->expect(fixtureFingerprint(kB), QStringLiteral("127.0.0.1"), peer.port());
    const PeerHttpResult result = run(*client, get(peer.port()));

    EXPECT_EQ(result.failure, PeerHttpFailure::Certificate) << result.errorText.toStdString();
    // Still one connection, so the refusal came from checking the kept one and not from a second
    // handshake.
    EXPECT_EQ(peer.connections, 1);
}

TEST_F(PeerHttpClientTest, ExpectedFingerprintOfARequestHoldsAfterItsPinExpired)
{
    test::FakeClock clock;
    pins = std::make_shared<PeerFingerprintCache>(clock);
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    pins->expect(fixtureFingerprint(kB), QStringLiteral("127.0.0.1"), peer.port());
    // Moves the clock past the life of the pin for b. The last request shows that it is gone,
    // since the pin would otherwise refuse the peer's own certificate.
    clock.advance(121s);

    PeerHttpRequest request = get(peer.port());
    // The expectation travels with the request and does not age, so b is still refused here. Upper
    // case has to be accepted in this place too.
    request.expectedFingerprint = fixtureFingerprint(kB).toUpper();
    const PeerHttpResult refused = run(*makeClient(), request);
    EXPECT_EQ(refused.failure, PeerHttpFailure::Certificate) << refused.errorText.toStdString();

    request.expectedFingerprint = fixtureFingerprint(kA);
    EXPECT_TRUE(run(*makeClient(), request).ok());
}

TEST_F(PeerHttpClientTest, StreamedUploadArrivesWholeWithProgress)
{
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    // Borrows the options of the ready-made upload client. They are copied into makeClient before
    // the temporary clients are destroyed at the end of the statement.
    auto client = makeClient(PeerHttpClients(fixtureIdentity(), pins).uploadClient().options());
    // The odd 7 bytes make the length no multiple of a round block size, so a last, partly filled
    // block that got lost would show in the byte count.
    constexpr qint64 kLength = 64 * 1024 * 1024 + 7;
    GeneratedBody body(kLength);
    PeerHttpRequest request = get(peer.port(), QStringLiteral("/velkor/remote/upload"));
    request.method = PeerHttpMethod::Post;
    request.streamBody = &body;
    request.streamLength = kLength;
    request.streamContentType = "video/mp4";
    qint64 lastSent = 0;
    qint64 lastTotal = 0;
    int progressCalls = 0;
    request.onSendProgress = [&](qint64 sent, qint64 total) {
        // Progress may repeat a value but must not go back.
        EXPECT_GE(sent, lastSent);
        lastSent = sent;
        lastTotal = total;
        ++progressCalls;
    };

    const PeerHttpResult result = run(*client, request);

    ASSERT_TRUE(result.ok()) << result.errorText.toStdString();
    EXPECT_EQ(peer.bodyBytesReceived, kLength);
    ASSERT_EQ(peer.requests.size(), 1u);
    EXPECT_EQ(peer.requests[0].headers["content-type"], "video/mp4");
    // The length is known beforehand and is announced as such, so the peer can tell a complete
    // upload from one that broke off.
    EXPECT_EQ(peer.requests[0].headers["content-length"], QByteArray::number(kLength));
    // Decompression is off in the upload options, so the peer is asked for an answer without
    // compression.
    EXPECT_EQ(peer.requests[0].headers["accept-encoding"], "identity");
    EXPECT_GT(progressCalls, 1);
    // The last report has to reach the full length, or a progress display would stop short of the
    // end.
    EXPECT_EQ(lastSent, kLength);
    EXPECT_EQ(lastTotal, kLength);
}

TEST(PeerHttpClientsTest, ClientsCarryTheirTimeouts)
{
    PeerHttpClients clients(fixtureIdentity(), std::make_shared<PeerFingerprintCache>());
    struct Case
    {
        const char *name;
        PeerHttpClient &client;
        std::chrono::milliseconds connect, send;
        std::optional<std::chrono::milliseconds> receive;
        std::chrono::seconds idle;
        bool decompress;
    };
    // 2592000 s are 30 days, in practice no limit, while the empty receive limit of the waiting
    // client is truly none. The upload client alone gives the peer 120 s to answer and leaves
    // decompression off.
    const std::vector<Case> cases = {
        {"quick", clients.quickClient(), 2s, 2s, 2s, 15s, true},
        {"wait", clients.waitClient(), 2592000s, 2592000s, std::nullopt, 15s, true},
        {"upload", clients.uploadClient(), 10s, 2592000s, 120s, 30s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PeerHttpClientOptions &o = c.client.options();
        EXPECT_EQ(o.connectTimeout, c.connect);
        EXPECT_EQ(o.sendTimeout, c.send);
        EXPECT_EQ(o.receiveTimeout, c.receive);
        EXPECT_EQ(o.idleTimeout, c.idle);
        EXPECT_EQ(o.autoDecompress, c.decompress);
        // All three share one cache, so a pin set through one of them binds the others as well.
        EXPECT_EQ(c.client.pins(), clients.pins());
    }
}

TEST(ShowRequestTest, TrueOnlyWhenARunningInstanceAcceptsTheToken)
{
    FakeHttpsPeer peer(kA);
    ASSERT_TRUE(peer.listen());
    peer.handler = [](const FakeRequest &request) {
        // Both the path and the token must be right for a 200. A request that misses either gets
        // 403, and the loop below would then run out of attempts.
        const bool known = request.path() == QStringLiteral("/velkor/remote/show")
            && request.query().queryItemValue(QStringLiteral("token")) == QString(kShowToken);
        return FakeResponse {known ? 200 : 403, "{}"};
    };
    // The request gives the loopback connection and its handshake 100 ms, which a busy
    // machine can miss once; a fault that refuses the instance fails every attempt.
    bool shown = false;
    // Stops at the first success, so a sound run normally sends a single request.
    for (int attempt = 0; attempt < 3 && !shown; ++attempt)
        shown = runTask(sendShowRequest(peer.port(), fixtureIdentity()));
    EXPECT_TRUE(shown);
    ASSERT_FALSE(peer.requests.empty());
    // The last recorded request is checked, since attempts that timed out may have left others
    // before it.
    EXPECT_EQ(peer.requests.back().method, "POST");

    peer.handler = [](const FakeRequest &) { return FakeResponse {403, "{}"}; };
    // An instance that answers but does not accept the token counts as none.
    EXPECT_FALSE(runTask(sendShowRequest(peer.port(), fixtureIdentity())));

    // An instance that accepts the connection but never answers holds start-up only briefly.
    FakeHttpsPeer hung(kB);
    hung.mode = FakePeerMode::NeverAnswer;
    ASSERT_TRUE(hung.listen());
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(runTask(sendShowRequest(hung.port(), fixtureIdentity())));
    // A loose bound, so that a busy machine does not fail the test, yet a request without a limit
    // of its own would exceed it.
    EXPECT_LT(elapsed.elapsed(), 4000);

    // Read before the peer closes, while it still has a port. Afterwards nothing listens there,
    // and a refused connection has to give false as well.
    const quint16 port = peer.port();
    peer.close();
    EXPECT_FALSE(runTask(sendShowRequest(port, fixtureIdentity())));
}
