// The real server over TLS on 127.0.0.1 (inside the test's network namespace): start,
// readiness, stop and restart, client certificates, the connection cap, and the protocol
// seen by curl and openssl as outside programs.
#include "core/log/logger.h"
#include "core/security/identity.h"
#include "fakeclock.h"
#include "net/server/httpsserver.h"
#include "net/server/peerregistry.h"
#include "net/server/readinessprobe.h"
#include "net/server/requesthelpers.h"
#include "net/server/serverservice.h"
#include "testutil.h"
#include "tools.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// A file that cannot be opened records a test failure but does not stop the caller, which then
// works on with empty bytes; the name in the message tells which fixture was missing.
QByteArray readFixture(const char *name)
{
    QFile file(QStringLiteral(PARCELO_TEST_DATA "/certs/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The key and certificate are kept in the form pemBody gives, so tests that build an HttpsServer
// directly turn them back with certificatePem and privateKeyPem. The fingerprint is taken from the
// full PEM text.
StoredSecurityContext fixtureIdentity()
{
    const QString certPem = QString::fromLatin1(readFixture("server.crt"));
    return StoredSecurityContext {pemBody(QString::fromLatin1(readFixture("server.key"))),
        pemBody(certPem), certificateFingerprint(certPem)};
}

// The expected fingerprints come from files of their own instead of from certificateFingerprint,
// so a mistake in that function cannot hide by appearing on both sides of a comparison. Trimming
// removes a trailing newline.
const QString kServerFingerprint = QString::fromLatin1(readFixture("server.sha1").trimmed());
const QString kClientFingerprint = QString::fromLatin1(readFixture("client.sha1").trimmed());

// Listening on port 0 makes the system pick an unused port. The probe closes on return, so the
// number is free at that moment but not reserved: use it soon.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct Reply
{
    int status = 0; // 0: no answer
    QByteArray body;
    QString error;
};

// The parameters are taken by value because the coroutine suspends while the request runs;
// references to a caller's temporaries could dangle by the time it resumes.
QCoro::Task<Reply> send(QByteArray method, QString url, QByteArray body, bool withClientCertificate)
{
    QNetworkAccessManager manager;
    QNetworkRequest request {QUrl(url)};
    // Keeps the exchange on HTTP/1.1, which Qt would otherwise offer to replace with HTTP/2 during
    // the TLS handshake.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Ends a request on which no bytes move for five seconds, so a server that never answers gives
    // a Reply with status 0 and not a hung test.
    request.setTransferTimeout(5000);
    if (withClientCertificate) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(readFixture("client.crt")));
        tls.setPrivateKey(QSslKey(readFixture("client.key"), QSsl::Rsa));
        request.setSslConfiguration(tls);
    }
    if (!body.isEmpty())
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The manager is the reply's parent. The reply is declared later and so destroyed first, which
    // takes it off the manager's children before the manager goes and avoids a double delete.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    // Certificate errors must be ignored from inside this signal, while the handshake is still
    // deciding, so the connection has to be made before the await below.
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
        [r = reply.get()](const QList<QSslError> &e) { r->ignoreSslErrors(e); });
    co_await reply.get();
    Reply out;
    // Without an HTTP response the attribute is an invalid QVariant, and toInt turns that into 0,
    // the "no answer" value that tests for a stopped server compare with.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.error = reply->errorString();
    co_return out;
}

Reply sendSync(
    const QByteArray &method, const QString &url, const QByteArray &body = {}, bool cert = true)
{
    return test::runTask(send(method, url, body, cert));
}

// QCoro::waitFor never returns when the awaited task throws: run it through a wrapper
// that hands the exception back instead.
struct Outcome
{
    // Null when the task finished normally.
    std::exception_ptr failure;
};

// The inner task's result is dropped and only its success or failure is kept, which lets the same
// template serve void tasks and tasks with a value.
template <typename T> QCoro::Task<Outcome> catching(QCoro::Task<T> inner)
{
    try {
        co_await std::move(inner);
    } catch (...) {
        // current_exception shares ownership of the exception, so it stays valid after this catch
        // block and the coroutine have ended.
        co_return Outcome {std::current_exception()};
    }
    co_return Outcome {};
}

template <typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    return test::runTask(catching(std::move(task))).failure;
}

// False covers two cases: the task did not throw, or it threw something that is not an E.
// Exceptions derived from E count as a match, so a test for std::runtime_error also accepts its
// subclasses.
template <typename E, typename T> bool failsWith(QCoro::Task<T> task)
{
    const std::exception_ptr failure = failureOf(std::move(task));
    if (!failure)
        return false;
    // An exception_ptr cannot be asked for its type; throwing it again and catching it is the way
    // to find out.
    try {
        std::rethrow_exception(failure);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString baseUrl(int port)
{
    return QStringLiteral("https://127.0.0.1:") + QString::number(port);
}

// Collects the messages of the "Server" logger in order while it lives. The listener is set
// through a static call and captures this, so the destructor has to clear it, and two of these
// must not be alive at once.
struct CapturedLog
{
    QStringList lines;
    CapturedLog()
    {
        Logger::setListener([this](const LogRecord &r) {
            // Other loggers are left out because the tests compare the complete list of lines, and
            // one unrelated message would break them.
            if (r.loggerName == QStringLiteral("Server"))
                lines << r.message;
        });
    }
    ~CapturedLog() { Logger::setListener(nullptr); }
};

// Each call builds a fresh set, so a test can replace one entry, such as the readiness check or
// the clock, without touching other tests. The device info set here shows up in the info answer as
// deviceModel "Linux" and deviceType "linux".
ServerService::Dependencies testDependencies()
{
    ServerService::Dependencies deps;
    deps.identity = fixtureIdentity;
    deps.settings = [] {
        SettingsState s;
        s.deviceName = QStringLiteral("Desk");
        s.mdnsScan = false;
        return s;
    };
    // Differs from the alias "Desk" used elsewhere, so a test can tell that the fallback was
    // taken.
    deps.computerName = [] { return QStringLiteral("build-host"); };
    deps.deviceInfo = DeviceInfo {DeviceType::linux, QStringLiteral("Linux")};
    deps.bindAddress = QHostAddress::LocalHost;
    return deps;
}

// Follows one service through start, a refused second start and stop, checking the published
// state, the answers on the wire and the log at each stage.
TEST(ServerService, StartsReadyPublishesStateAndStops)
{
    CapturedLog log;
    ServerService service(testDependencies());
    int notified = 0;
    service.addListener([&](const auto &, const auto &) { ++notified; });
    const quint16 port = freePort();

    const auto started = test::runTask(service.start(QStringLiteral("  Desk  "), port));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->alias, QStringLiteral("Desk"));
    EXPECT_EQ(started->port, port);
    EXPECT_EQ(service.state(), started);
    // The whole start, including the readiness wait, tells listeners once.
    EXPECT_EQ(notified, 1);

    const Reply info = sendSync("GET", baseUrl(port) + QStringLiteral("/velkor/remote/info"));
    EXPECT_EQ(info.status, 200);
    EXPECT_TRUE(info.body.contains(R"("alias":"Desk")"));

    // Starting while running returns nullopt and leaves the running server as it was: the alias
    // stays "Desk" and does not become "Other".
    EXPECT_EQ(test::runTask(service.start(QStringLiteral("Other"), port)), std::nullopt);
    EXPECT_EQ(service.state()->alias, QStringLiteral("Desk"));

    test::runTask(service.stop());
    EXPECT_FALSE(service.state());
    // Status 0 shows that nothing answers on the port any more, which the cleared state alone
    // would not prove.
    EXPECT_EQ(sendSync("GET", baseUrl(port) + QStringLiteral("/velkor/remote/info")).status, 0);
    EXPECT_EQ(log.lines,
        QStringList({"Starting server...",
            "Server started. (Port: " + QString::number(port) + ", HTTPS only)",
            "Server already running.", "Stopping server...", "Server stopped."}));
}

// An alias of only spaces is empty after trimming, so the computer name takes its place, and port
// 0 becomes the default port instead of one picked by the system. This test therefore needs the
// default port to be free on the machine.
TEST(ServerService, BlankAliasAndInvalidPortFallBack)
{
    ServerService service(testDependencies());
    const auto started = test::runTask(service.start(QStringLiteral("   "), 0));
    ASSERT_TRUE(started);
    EXPECT_EQ(started->alias, QStringLiteral("build-host"));
    EXPECT_EQ(started->port, kDefaultServerPort);
    test::runTask(service.stop());

    auto deps = testDependencies();
    deps.computerName = [] { return QString(); };
    // Never started: with an empty computer name as well, the alias ends at the last fallback.
    ServerService unnamed(deps);
    EXPECT_EQ(unnamed.defaultDeviceAlias(), QStringLiteral("My Device"));
}

// Stopping is allowed at any time. The two log lines are the same as for a server that was
// running, which the fixture below relies on when its SetUp fails early.
TEST(ServerService, StopOnAStoppedServerOnlyLogs)
{
    CapturedLog log;
    ServerService service(testDependencies());
    test::runTask(service.stop());
    EXPECT_FALSE(service.state());
    EXPECT_EQ(log.lines, QStringList({"Stopping server...", "Server stopped."}));
}

TEST(ServerService, PortInUseRaisesAndPublishesNothing)
{
    // Must keep listening until the end of the test, and on the same address the service binds to,
    // or the start would succeed.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    ServerService service(testDependencies());
    EXPECT_TRUE(
        failsWith<std::runtime_error>(service.start(QStringLiteral("Desk"), holder.serverPort())));
    EXPECT_FALSE(service.state());
}

// The readiness check runs once the port is bound, so a failure there leaves a listening server
// that start has to take down before it passes the error on.
TEST(ServerService, NotReadyClosesTheBoundServer)
{
    auto deps = testDependencies();
    deps.readinessCheck = [](QString, quint16) -> QCoro::Task<> {
        throw ServerNotReadyError(
            QStringLiteral("HTTPS server did not become ready: x"), QString());
        // Never reached, but its presence makes the lambda a coroutine. Without it the exception
        // would leave the call itself and not be delivered through the awaited task.
        co_return;
    };
    ServerService service(deps);
    const quint16 port = freePort();
    EXPECT_TRUE(failsWith<ServerNotReadyError>(service.start(QStringLiteral("Desk"), port)));
    EXPECT_FALSE(service.state());
    QTcpServer again;
    // Two sockets cannot both listen on this address and port, so success here proves that the
    // first one was released.
    EXPECT_TRUE(again.listen(QHostAddress::LocalHost, port))
        << "the half-started server was closed";
}

TEST(ServerService, ReadinessProbeReportsTheLastUnexpectedStatus)
{
    // A server that answers 200 where this device's own server would answer 412.
    auto router = std::make_shared<Router>();
    int attempts = 0;
    // The handler counts through a reference without locking: runTask turns the same event loop
    // that the server answers on. The counter is declared before the server, so it also outlives
    // it.
    router->addRoute({"GET", "/velkor/remote/info",
        [&attempts](HttpRequestPtr) -> QCoro::Task<HttpResponse> {
            ++attempts;
            co_return jsonResponse(200);
        },
        std::nullopt});
    const auto identity = fixtureIdentity();
    HttpsServer server(QSslCertificate(certificatePem(identity.certificate).toLatin1()),
        QSslKey(privateKeyPem(identity.privateKey).toLatin1(), QSsl::Rsa), router);
    server.listen(QHostAddress::LocalHost, 0);
    const std::exception_ptr failure
        = failureOf(waitUntilReady(identity.certificateHash, server.port()));
    ASSERT_TRUE(failure) << "expected the probe to give up";
    try {
        std::rethrow_exception(failure);
    } catch (const ServerNotReadyError &error) {
        // The message is a fixed prefix followed by the last attempt's problem, here the status
        // 200.
        EXPECT_STREQ(error.what(),
            "HTTPS server did not become ready: Unexpected HTTPS readiness response: 200");
    }
    EXPECT_EQ(attempts, kReadinessAttempts) << "the attempts, not a clock, bound the wait";
}

TEST(ServerService, ReadinessWaitsForASlowAnswerOnceConnected)
{
    // A loaded machine: the connection opens at once, the answer takes longer than the
    // connect limit. Only opening the connection is limited.
    auto router = std::make_shared<Router>();
    int attempts = 0;
    router->addRoute({"GET", "/velkor/remote/info",
        [&attempts](HttpRequestPtr) -> QCoro::Task<HttpResponse> {
            ++attempts;
            // Tied to the connect limit by a factor, so the answer stays slower than that limit if
            // the constant changes.
            const auto slow = kReadinessConnectTimeout * 3;
            co_await QCoro::sleepFor(slow);
            co_return jsonResponse(412, std::nullopt, QStringLiteral("Self-discovered"));
        },
        std::nullopt});
    const auto identity = fixtureIdentity();
    HttpsServer server(QSslCertificate(certificatePem(identity.certificate).toLatin1()),
        QSslKey(privateKeyPem(identity.privateKey).toLatin1(), QSsl::Rsa), router);
    server.listen(QHostAddress::LocalHost, 0);
    // No exception means ready: 412, the answer to a device that asks itself, is what the probe
    // looks for.
    EXPECT_FALSE(failureOf(waitUntilReady(identity.certificateHash, server.port())));
    // One attempt shows that the slow answer was waited for; a probe that gave up and asked again
    // would count more.
    EXPECT_EQ(attempts, 1);
}

TEST(ServerService, RestartWithServesTheNewAliasAndPort)
{
    ServerService service(testDependencies());
    const quint16 first = freePort();
    ASSERT_TRUE(test::runTask(service.start(QStringLiteral("Old"), first)));
    // Asked for while the first server still holds its port, so the two numbers are sure to
    // differ.
    const quint16 second = freePort();
    const auto restarted = test::runTask(service.restartWith(QStringLiteral("New"), second));
    ASSERT_TRUE(restarted);
    const Reply info = sendSync("GET", baseUrl(second) + QStringLiteral("/velkor/remote/info"));
    EXPECT_TRUE(info.body.contains(R"("alias":"New")")) << info.body.constData();
    EXPECT_TRUE(info.body.contains(QByteArray(R"("port":)" + QByteArray::number(second))));
    // The old port must fall silent too, or the restart would have left the first server running
    // beside the new one.
    EXPECT_EQ(sendSync("GET", baseUrl(first) + QStringLiteral("/velkor/remote/info")).status, 0);
    test::runTask(service.stop());
}

TEST(ServerService, StopDropsARequestThatIsStillWaiting)
{
    // A receiving route that waits for a person (as pairing does) must not keep a stopped
    // server's connection open.
    class WaitingHandler : public ReceiveRouteHandler
    {
    public:
        QCoro::Task<HttpResponse> handlePair(HttpRequestPtr, ServerRouteInfo) override
        {
            // Far longer than the five seconds the test allows after the stop, so the handler
            // cannot end the request by finishing normally.
            co_await QCoro::sleepFor(std::chrono::seconds(30));
            co_return jsonResponse(200);
        }
    } handler;
    ServerService::Dependencies deps = testDependencies();
    // A plain pointer: the handler has to outlive the service, which holds because it is declared
    // first and so destroyed last.
    deps.receiveHandler = &handler;
    ServerService service(deps);
    const quint16 port = freePort();
    ASSERT_TRUE(test::runTask(service.start(QStringLiteral("Desk"), port)));
    Reply reply;
    bool done = false;
    // The results are passed as pointer parameters and not captured. Parameters are copied into
    // the coroutine frame, whereas captures live in the lambda object, a temporary that is gone
    // after this statement while the coroutine is still suspended.
    auto pending = [](Reply *out, bool *finished, QString url) -> QCoro::Task<> {
        *out = co_await send("POST", url, "{}", true);
        *finished = true;
    }(&reply, &done, baseUrl(port) + QStringLiteral("/velkor/remote/pair"));
    // The stop has to meet an open connection. Without this wait it could run before the client
    // had connected, and the request would fail without testing anything.
    ASSERT_TRUE(
        test::waitUntil([&] { return service.state()->httpServer->connectionCount() == 1; }));
    test::runTask(service.stop());
    ASSERT_TRUE(test::waitUntil([&] { return done; }, std::chrono::seconds(5)));
    EXPECT_EQ(reply.status, 0);
}

// The same route is asked three times: with a matching certificate and fingerprint, with the right
// fingerprint but no certificate, and with a certificate but another fingerprint. Only the first
// is accepted, so knowing a fingerprint is not enough to claim it.
TEST(ServerService, HelloAcceptsOnlyTheFingerprintOfThePresentedCertificate)
{
    ServerService service(testDependencies());
    const quint16 port = freePort();
    ASSERT_TRUE(test::runTask(service.start(QStringLiteral("Desk"), port)));
    const QString url = baseUrl(port) + QStringLiteral("/velkor/remote/hello");
    auto body = [](const QString &fingerprint) {
        return QByteArray::fromStdString(Json(
            {{"alias", "Peer"}, {"deviceModel", nullptr}, {"deviceType", "linux"},
                {"fingerprint", toUtf8String(fingerprint)}, {"port", 53317},
                {"version", "F10"}}).dump());
    };
    EXPECT_EQ(sendSync("POST", url, body(kClientFingerprint), true).status, 200);
    EXPECT_EQ(sendSync("POST", url, body(kClientFingerprint), false).status, 400);
    // Forty hex digits, the length of a SHA-1 fingerprint, so the refusal comes from the mismatch
    // and not from the form.
    EXPECT_EQ(sendSync("POST", url, body(QString(40, u'e')), true).status, 400);
    test::runTask(service.stop());
}

TEST(HttpsServerCap, IdleConnectionsMakeRoomForNewOnes)
{
    auto router = std::make_shared<Router>();
    router->addRoute({"GET", "/ping",
        [](HttpRequestPtr) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse::text(200, "pong");
        },
        std::nullopt});
    const auto identity = fixtureIdentity();
    HttpsServer server(QSslCertificate(certificatePem(identity.certificate).toLatin1()),
        QSslKey(privateKeyPem(identity.privateKey).toLatin1(), QSsl::Rsa), router);
    server.setMaxConnections(3);
    server.listen(QHostAddress::LocalHost, 0);

    std::vector<std::unique_ptr<QSslSocket>> idle;
    // Waiting for each socket to be encrypted and counted before opening the next fixes their age
    // order. The count goes 1, 2, 3 and then stays at 3 while sockets 3, 4 and 5 each push out an
    // older one.
    for (int i = 0; i < 6; ++i) {
        auto socket = std::make_unique<QSslSocket>();
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(test::waitUntil([&] { return socket->isEncrypted(); })) << i;
        idle.push_back(std::move(socket));
        ASSERT_TRUE(test::waitUntil([&] { return server.connectionCount() == std::min(i + 1, 3); }))
            << i;
    }
    EXPECT_EQ(server.connectionCount(), 3);
    const Reply reply = sendSync("GET", baseUrl(server.port()) + QStringLiteral("/ping"));
    EXPECT_EQ(reply.status, 200) << "a new peer still gets an answer at the cap";
    EXPECT_EQ(reply.body, "pong");
    // At most and not exactly three, because the client's own connection may already have closed
    // when its manager was destroyed.
    EXPECT_LE(server.connectionCount(), 3);
    // The client learns of the close through its event loop, so its state has to be waited for.
    EXPECT_TRUE(test::waitUntil([&] {
        return idle[0]->state() == QAbstractSocket::UnconnectedState;
    })) << "the longest-idle connection made room";
}

// Sockets that connect and stay silent hold a handshake slot until the handshake time-out:
// beyond its share an address's new ones are closed at once, and a peer from another
// address still completes its handshake and gets an answer.
TEST(HttpsServerCap, SilentHandshakesFromOneAddressGetOnlyTheirShare)
{
    auto router = std::make_shared<Router>();
    router->addRoute({"GET", "/ping",
        [](HttpRequestPtr) -> QCoro::Task<HttpResponse> {
            co_return HttpResponse::text(200, "pong");
        },
        std::nullopt});
    const auto identity = fixtureIdentity();
    HttpsServer server(QSslCertificate(certificatePem(identity.certificate).toLatin1()),
        QSslKey(privateKeyPem(identity.privateKey).toLatin1(), QSsl::Rsa), router);
    // Set before listening, so the share applies from the first connection on.
    server.setMaxHandshakesPerAddress(4);
    server.listen(QHostAddress::Any, 0);

    // Finished handshakes give their slot back: more of them than the share all succeed.
    std::vector<std::unique_ptr<QSslSocket>> served;
    // Eight is twice the share of four. The handshakes run one after another, so this passes only
    // if a finished one stops counting.
    for (int i = 0; i < 8; ++i) {
        served.push_back(std::make_unique<QSslSocket>());
        served.back()->setPeerVerifyMode(QSslSocket::VerifyNone);
        served.back()->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
        ASSERT_TRUE(test::waitUntil([&] { return served.back()->isEncrypted(); })) << i;
    }
    // The server's side ends its handshake once the client's last message arrives.
    ASSERT_TRUE(test::waitUntil([&] { return server.connectionCount() == 8; }));

    // The wait above leaves no handshake of the served sockets pending, so the ten silent ones
    // split exactly: four fill the share and six are closed.
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 10; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QStringLiteral("127.0.0.1"), server.port());
    }
    // A socket that is still connecting is in neither this count nor the next one, so the two need
    // not add up to ten until everything has settled.
    const auto stillOpen = [&] {
        return std::count_if(silent.begin(), silent.end(),
            [](const auto &socket) { return socket->state() == QAbstractSocket::ConnectedState; });
    };
    const auto closed = [&] {
        return std::count_if(silent.begin(), silent.end(), [](const auto &socket) {
            return socket->state() == QAbstractSocket::UnconnectedState;
        });
    };
    // Well within the 3 s handshake time-out, which would close them all.
    ASSERT_TRUE(test::waitUntil([&] { return closed() == 6; }, std::chrono::milliseconds(2000)))
        << closed() << " closed";
    EXPECT_EQ(stillOpen(), 4);

    // Connects while the four silent sockets still hold their slots. Binding first chooses the
    // source address, and Linux accepts the whole loopback range without further setup.
    QSslSocket other;
    other.setPeerVerifyMode(QSslSocket::VerifyNone);
    ASSERT_TRUE(other.bind(QHostAddress(QStringLiteral("127.0.0.2"))));
    other.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_TRUE(
        test::waitUntil([&] { return other.isEncrypted(); }, std::chrono::milliseconds(2000)))
        << "another address is not held up";
}

// The protocol as outside programs see it: curl for requests, openssl for the certificate.
class ServerWithCurl : public ::testing::Test
{
protected:
    // If a tool is missing, the assertion ends SetUp and the test body is skipped, but TearDown
    // still runs; stopping a service that never started is fine.
    void SetUp() override
    {
        ASSERT_TRUE(test::hasTools({QStringLiteral("curl"), QStringLiteral("openssl")}));
        port = freePort();
        ASSERT_TRUE(test::runTask(service.start(QStringLiteral("Desk"), port)));
    }
    void TearDown() override { test::runTask(service.stop()); }

    // Runs a program on the event loop (the server answers while it waits).
    QByteArray run(const QString &program, const QStringList &args, const QByteArray &input = {})
    {
        // The server lives in this process, so QProcess's blocking waits would keep it from
        // answering and the program would wait for nothing. Hence the asynchronous start and the
        // wait on the loop below.
        QProcess process;
        process.start(program, args);
        process.write(input);
        // Lets a program that reads its input to the end, such as curl with "@-", see that end.
        // Data already written is still delivered first.
        process.closeWriteChannel();
        EXPECT_TRUE(test::waitUntil(
            [&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30)));
        return process.readAllStandardOutput();
    }
    // "<status> <body>" of each URL, through one curl process (kept-alive connection).
    QByteArray curl(const QStringList &extra)
    {
        // The status follows the body with no separator, as in "Route not found404", and then a
        // newline. The doubled backslash leaves the \n for curl to interpret.
        return run(QStringLiteral("curl"),
            QStringList {"-sk", "-w", "%{http_code}\\n", "--max-time", "20"} + extra);
    }
    QString url(const char *path) const { return baseUrl(port) + QString::fromLatin1(path); }

    // The limiters run on this clock, which stands still: no token comes back during a test.
    test::FakeClock clock;
    // Takes the address of the clock, so the clock must stay declared above: members are built in
    // order and destroyed in reverse, which keeps it alive for as long as the service.
    ServerService service {[this] {
        ServerService::Dependencies deps = testDependencies();
        deps.clock = &clock;
        return deps;
    }()};
    quint16 port = 0;
};

TEST_F(ServerWithCurl, AnswersInfoErrorsAndLimits)
{
    // Compared as a whole string, so the order of the keys and the absence of spaces are checked
    // along with the values.
    const QByteArray info = curl({url("/velkor/remote/info")});
    EXPECT_EQ(info,
        R"({"alias":"Desk","deviceModel":"Linux","deviceType":"linux","fingerprint":")"
            + kServerFingerprint.toLatin1() + R"(","port":)" + QByteArray::number(port)
            + R"(,"version":"F10"})"
              "200\n");
    EXPECT_EQ(curl({url("/velkor/remote/info?deviceId=") + kServerFingerprint}),
        R"({"message":"Self-discovered"})"
        "412\n");
    // An unknown path and a known path with the wrong method get the same plain-text answer,
    // unlike the JSON messages of the other errors.
    EXPECT_EQ(curl({url("/velkor/remote/nothing")}), "Route not found404\n");
    EXPECT_EQ(curl({"-X", "POST", url("/velkor/remote/info")}), "Route not found404\n");

    const QByteArray tooLarge(70000, 'x');
    // Calls run directly because the body goes in through standard input, which the curl helper
    // leaves empty.
    EXPECT_EQ(run(QStringLiteral("curl"),
                  {"-sk", "-w", "%{http_code}\\n", "-X", "POST", "--data-binary", "@-",
                      url("/velkor/remote/hello")},
                  tooLarge),
        R"({"message":"Request body too large"})"
        "413\n");
}

TEST_F(ServerWithCurl, RefusesAfterTheInfoLimit)
{
    // The readiness probe took one token of 127.0.0.1's bucket; 70 more requests on one
    // kept-alive connection take the rest and are then refused (the limiters' clock stands
    // still, so no token comes back meanwhile).
    QStringList urls;
    // Each URL needs its own -o, since one option covers one transfer. With the bodies discarded,
    // the output holds only the status codes.
    for (int i = 0; i < 70; ++i)
        urls << url("/velkor/remote/info") << QStringLiteral("-o") << QStringLiteral("/dev/null");
    // Trimming drops the last newline, which would otherwise add an empty 71st entry.
    const QList<QByteArray> codes = curl(urls).trimmed().split('\n');
    ASSERT_EQ(codes.size(), 70);
    // The bucket holds 60 tokens: one went to the probe, 59 requests pass and the other 11 of the
    // 70 are refused. Counting the two ranges separately also proves that no refusal comes before
    // the bucket is empty.
    EXPECT_EQ(std::count(codes.begin(), codes.begin() + 59, QByteArray("200")), 59);
    EXPECT_EQ(std::count(codes.begin() + 59, codes.end(), QByteArray("429")), 11);
    // A new curl process means a new connection, and it is still refused: the bucket belongs to
    // the address.
    EXPECT_EQ(curl({url("/velkor/remote/info")}),
        R"({"message":"Too many requests"})"
        "429\n");
}

TEST_F(ServerWithCurl, CertificateDigestIsTheAnnouncedFingerprint)
{
    // The fingerprint is worked out without this program's code, as the SHA-1 of the certificate
    // in DER form. The empty input makes s_client quit after the handshake, and cut drops the file
    // name that sha1sum adds after the 40 digits.
    const QByteArray digest = run(QStringLiteral("sh"),
        {"-c",
            QStringLiteral("openssl s_client -connect 127.0.0.1:%1 </dev/null 2>/dev/null"
                           " | openssl x509 -outform DER | sha1sum | cut -c1-40")
                .arg(port)})
                                  .trimmed();
    EXPECT_EQ(digest, kServerFingerprint.toLatin1());
    EXPECT_TRUE(curl({url("/velkor/remote/info")})
                    .contains(QByteArray("\"fingerprint\":\"" + digest + "\"")));
}

// TLS 1.2 offers only forward-secret AEAD suites; TLS 1.3 stays as the library has it.
TEST_F(ServerWithCurl, OffersOnlyAeadSuitesOnTls12)
{
    // Among the refused suites, the two ECDHE ones are not AEAD, AES128-GCM-SHA256 has no forward
    // secrecy, and AES256-SHA256 has neither.
    const struct
    {
        const char *version;
        // OpenSSL takes TLS 1.3 suites through a separate option, so the option has to change with
        // the version.
        const char *cipherOption;
        const char *cipher;
        bool accepted;
    } cases[] = {
        {"-tls1_2", "-cipher", "ECDHE-RSA-AES128-GCM-SHA256", true},
        {"-tls1_2", "-cipher", "ECDHE-RSA-AES256-GCM-SHA384", true},
        {"-tls1_2", "-cipher", "ECDHE-RSA-CHACHA20-POLY1305", true},
        {"-tls1_2", "-cipher", "ECDHE-RSA-AES128-SHA", false},
        {"-tls1_2", "-cipher", "ECDHE-RSA-AES256-SHA384", false},
        {"-tls1_2", "-cipher", "AES128-GCM-SHA256", false},
        {"-tls1_2", "-cipher", "AES256-SHA256", false},
        {"-tls1_3", "-ciphersuites", "TLS_AES_128_GCM_SHA256", true},
        {"-tls1_3", "-ciphersuites", "TLS_CHACHA20_POLY1305_SHA256", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cipher);
        const QByteArray out = run(QStringLiteral("sh"),
            {"-c",
                QStringLiteral("openssl s_client -connect 127.0.0.1:%1 %2 %3 %4 </dev/null 2>&1")
                    .arg(port)
                    .arg(QLatin1String(c.version), QLatin1String(c.cipherOption),
                        QLatin1String(c.cipher))});
        const QByteArray cipher(c.cipher);
        // s_client names the agreed suite in either of two forms. Including the label stops the
        // name from matching elsewhere in the output, for example AES128-GCM-SHA256 inside
        // ECDHE-RSA-AES128-GCM-SHA256.
        const bool agreed = out.contains(QByteArray("Cipher is ").append(cipher))
            || out.contains(QByteArray("Cipher    : ").append(cipher));
        EXPECT_EQ(agreed, c.accepted) << out.toStdString();
    }
}

} // namespace
