// Load check of the peer server: 500 idle TLS connections and 500 silent TCP connections
// against one server process, which must stay within its connection cap, keep answering
// new peers, and keep its memory bounded. Prints the figures; asserts nothing.
//   server_idle_bench            runs the check (starts "server_idle_bench serve" itself)
//   server_idle_bench serve      the server process: prints its port, then its count
#include "core/records/storedsecuritycontext.h"
#include "core/security/identity.h"
#include "net/server/httpsserver.h"
#include "net/server/peerroutes.h"
#include "net/server/serverlimits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace parcelo;

namespace {

// Loads a server in a child process with idle connections and checks that it still answers new
// requests. The program starts itself again in the serving role, so the memory figures cover the
// server alone and not the client sockets. The child reports its port and connection counts as
// text lines; the parent turns its event loop, then parses them with poll(), and the counts are
// only as fresh as that last call. The idle sockets stay open until the drain has been measured.
constexpr int kIdleTls = 500;
constexpr int kIdleTcp = 500;
constexpr int kProbeRequests = 50;

// The present resident size of another process, which can fall again. Gives -1 if its status
// cannot be read, for instance because it has ended.
long rssKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Keeps the event loop turning instead of sleeping, since handshakes and the child's output make
// progress only there.
void waitMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int serve()
{
    const StoredSecurityContext identity = generateSecurityContext();
    PeerRoutes routes(
        PeerRoutes::Collaborators {DeviceInfo {DeviceType::linux, QStringLiteral("Linux")}});
    HttpsServer server(QSslCertificate(certificatePem(identity.certificate).toLatin1()),
        QSslKey(privateKeyPem(identity.privateKey).toLatin1(), QSsl::Rsa),
        routes.installRoutes(
            ServerRouteInfo {QStringLiteral("Bench"), identity.certificateHash, 1}));
    // Port 0 lets the system pick a free one, so the real number is known only after this call.
    server.listen(QHostAddress::LocalHost, 0);
    std::printf("port %d\n", server.port());
    // Output to a pipe is buffered in blocks; without the flush the parent would wait for the port
    // until its time-out.
    std::fflush(stdout);
    int peak = 0;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        // Sampled every 100 ms, so a spike between two samples does not show in the peak.
        peak = std::max(peak, server.connectionCount());
        std::printf("connections %d peak %d\n", server.connectionCount(), peak);
        std::fflush(stdout);
    });
    report.start(100);
    return QCoreApplication::exec();
}

struct ServerProcess
{
    QProcess process;
    int port = 0;
    int lastCount = 0;
    int peak = 0;
    void poll()
    {
        // Takes complete lines only and leaves a partial one for the next call. "connections 12
        // peak 40" sets the count to 12 and the peak to 40, and of several waiting lines the
        // newest wins.
        while (process.canReadLine()) {
            const QList<QByteArray> words = process.readLine().trimmed().split(' ');
            if (words.value(0) == "port")
                port = words.value(1).toInt();
            if (words.value(0) == "connections") {
                lastCount = words.value(1).toInt();
                peak = words.value(3).toInt();
            }
        }
    }
};

int check(const QString &self)
{
    ServerProcess server;
    server.process.start(self, {QStringLiteral("serve")});
    QElapsedTimer startWait;
    startWait.start();
    // A port of 0 means that none has been announced yet.
    while (server.port == 0 && startWait.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        server.poll();
    }
    if (server.port == 0) {
        std::printf("server did not start\n");
        return 1;
    }
    waitMs(300);
    const long rssBefore = rssKiB(server.process.processId());

    // Owns the sockets, because destroying one would close its connection. The TLS sockets must
    // come first: the handshake count below relies on it.
    std::vector<std::unique_ptr<QAbstractSocket>> idle;
    for (int i = 0; i < kIdleTls; ++i) {
        auto socket = std::make_unique<QSslSocket>();
        // The server made its own certificate at start, so verification would end the handshake.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), quint16(server.port));
        idle.push_back(std::move(socket));
    }
    for (int i = 0; i < kIdleTcp; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), quint16(server.port));
        idle.push_back(std::move(socket));
    }
    // The connects above only began; the handshakes take place while this loop runs.
    waitMs(3000);
    server.poll();
    const long rssLoaded = rssKiB(server.process.processId());
    // The cast is valid because the first kIdleTls entries were created as QSslSocket.
    const int encrypted = int(std::count_if(idle.begin(), idle.begin() + kIdleTls,
        [](const auto &s) { return static_cast<QSslSocket *>(s.get())->isEncrypted(); }));

    // New peers while the idle ones hold on.
    QNetworkAccessManager manager;
    int answered = 0;
    std::vector<qint64> latencies;
    for (int i = 0; i < kProbeRequests; ++i) {
        // Forces a new connection and handshake for each probe. A reused one would not show that
        // the server still accepts new peers.
        manager.clearConnectionCache();
        QNetworkRequest request(
            QUrl(QStringLiteral("https://127.0.0.1:%1/velkor/remote/info").arg(server.port)));
        // Ends a stalled request, so the wait below cannot go on forever.
        request.setTransferTimeout(5000);
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = manager.get(request);
        QObject::connect(reply, &QNetworkReply::sslErrors, reply,
            [reply](const QList<QSslError> &e) { reply->ignoreSslErrors(e); });
        while (!reply->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A request without an HTTP answer has no status, reads as 0 and is not counted.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            ++answered;
        // Failed requests are included, so one that times out adds about 5,000 ms to the figures.
        latencies.push_back(timer.elapsed());
        reply->deleteLater();
    }
    manager.clearConnectionCache(); // the last kept-alive connection must not count below
    std::sort(latencies.begin(), latencies.end());
    waitMs(500);
    server.poll();
    const long rssAfter = rssKiB(server.process.processId());

    // Once the silent sockets pass the handshake and header time-outs, nothing is held.
    QElapsedTimer drain;
    drain.start();
    // The client sockets are still held here, so a count that reaches 0 means the server side let
    // go of them. Gives up after 40 s and reports what remains.
    while (drain.elapsed() < 40000) {
        waitMs(200);
        server.poll();
        if (server.lastCount == 0)
            break;
    }
    const int remaining = server.lastCount;

    std::printf("idle TLS connections opened: %d (handshake completed: %d), silent TCP: %d\n",
        kIdleTls, encrypted, kIdleTcp);
    std::printf("server connections: peak %d, cap %d\n", server.peak, kMaxConnections);
    std::printf(
        "new requests answered 200 while loaded: %d of %d, latency median %lld ms, max %lld ms\n",
        answered, kProbeRequests, static_cast<long long>(latencies[latencies.size() / 2]),
        static_cast<long long>(latencies.back()));
    std::printf("server RSS: %ld KiB idle, %ld KiB under load, %ld KiB after the requests\n",
        rssBefore, rssLoaded, rssAfter);
    std::printf("server connections left after the requests: %d, %.1f s later\n", remaining,
        drain.elapsed() / 1000.0);
    idle.clear();
    // The serving role runs until it is ended from outside. Waiting afterwards keeps the QProcess
    // from being destroyed while its child still runs.
    server.process.kill();
    server.process.waitForFinished();
    // Only the cap and the probes decide the verdict. Memory, completed handshakes and the
    // connections left are printed for the reader.
    const bool ok = server.peak <= kMaxConnections && answered == kProbeRequests;
    std::printf("%s\n", ok ? "OK: within the cap and answering" : "NOT OK");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "serve")
        return serve();
    // Passes on the path of this same executable, which check() starts with "serve" to take the
    // branch above.
    return check(QCoreApplication::applicationFilePath());
}
