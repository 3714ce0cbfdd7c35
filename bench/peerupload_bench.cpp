// Streams one large body through the upload client to an in-process HTTPS sink on
// 127.0.0.1 and prints the throughput and the peak resident memory. The body is made up
// on the fly, so the peak shows what the client buffers: it must stay far below the body
// size. Usage: peerupload_bench [GiB] (default 4).

#include "core/security/identity.h"
#include "net/http/peerhttpclients.h"
#include "tests/net/support/fakehttpspeer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace parcelo;

namespace {

// Uploads a made-up body of any length through the real upload client to an in-process HTTPS sink
// and reports speed and memory growth. The generated device hands out filler bytes on demand,
// run() builds both ends and awaits the transfer, and main() turns the outcome into the exit
// status. The peak is read just before and just after the transfer. Client and sink share one
// process, so the growth counts what either of them buffers.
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
    qint64 readData(char *data, qint64 maxSize) override
    {
        // What is left caps the read: with a length of 10 and a position of 8, a request for 4
        // bytes yields 2, and the next read returns -1 as the end of the data.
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

// Peak resident set size in KiB (VmHWM).
long peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:  51200 kB" loses its six-character tag and padding, and the first
        // word left, 51200, is the result.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QCoro::Task<int> run(qint64 length)
{
    const StoredSecurityContext peerIdentity = generateSecurityContext();
    const StoredSecurityContext ownIdentity = generateSecurityContext();
    test::FakeHttpsPeer sink(QSslCertificate(certificatePem(peerIdentity.certificate).toLatin1()),
        QSslKey(privateKeyPem(peerIdentity.privateKey).toLatin1(), QSsl::Rsa));
    if (!sink.listen()) {
        std::printf("cannot listen on 127.0.0.1\n");
        co_return 1;
    }
    PeerHttpClients clients(ownIdentity, std::make_shared<PeerFingerprintCache>());
    GeneratedBody body(length);
    PeerHttpRequest request;
    request.method = PeerHttpMethod::Post;
    request.url
        = QUrl(QStringLiteral("https://127.0.0.1:%1/velkor/remote/upload").arg(sink.port()));
    // The request holds a plain pointer, so the body must outlive the awaited send; both live in
    // this coroutine's frame.
    request.streamBody = &body;
    request.streamLength = length;

    // Taken after the keys and the sink are made. A high-water mark does not fall, so the growth
    // shows only what the upload needs beyond that earlier peak.
    const long before = peakRssKiB();
    QElapsedTimer elapsed;
    elapsed.start();
    const PeerHttpResult result = co_await clients.uploadClient().send(std::move(request));
    const double seconds = double(elapsed.elapsed()) / 1000.0;
    const long peak = peakRssKiB();

    const double mib = double(length) / (1024.0 * 1024.0);
    std::printf("upload of %.0f MiB: %s, %lld bytes arrived\n", mib,
        result.ok() ? "ok" : qPrintable(result.errorText), sink.bodyBytesReceived);
    std::printf("time %.2f s, %.1f MiB/s\n", seconds, mib / seconds);
    std::printf(
        "peak RSS before %ld KiB, after %ld KiB (growth %ld KiB)\n", before, peak, peak - before);
    std::printf("target: growth below 64 MiB whatever the body size: %s\n",
        (peak - before) < 64 * 1024 ? "met" : "MISSED");
    // Success means that the client reports it and the sink counted the full length. The memory
    // target is only printed.
    co_return result.ok() && sink.bodyBytesReceived == length ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 gib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 4;
    int status = 1;
    // Deferred until exec() runs, because a quit() before the loop starts would have no effect.
    QTimer::singleShot(0, [&] {
        // The lambda object is gone once the coroutine first suspends, so its values come in as
        // parameters, which are copied into the frame, and not as captures.
        [](qint64 length, int *out) -> QCoro::Task<void> {
            *out = co_await run(length);
            QCoreApplication::quit();
        }(gib << 30, &status);
    });
    app.exec();
    return status;
}
