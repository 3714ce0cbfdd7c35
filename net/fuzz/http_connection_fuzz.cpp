// libFuzzer target: arbitrary bytes from a peer, fed to one connection with the real
// route table (info, hello, show, and the receiving side's default answers), split into
// pieces the way a socket may deliver them. No network: the connection reads and writes
// an in-memory transport.
#include "net/server/httpconnection.h"
#include "net/server/memorytransport.h"
#include "net/server/peerroutes.h"
#include "net/server/requesthelpers.h"

#include <QCoreApplication>
#include <cstdint>
#include <memory>

using namespace parcelo;

namespace {

QCoreApplication *app = nullptr;
PeerRoutes *routes = nullptr;
std::shared_ptr<Router> router;

QCoro::Task<QByteArray> drain(RequestBody &body)
{
    QByteArray all;
    while (auto chunk = co_await body.read())
        all += *chunk;
    co_return all;
}

void settle()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    app = new QCoreApplication(*argc, *argv);
    routes = new PeerRoutes(
        PeerRoutes::Collaborators {DeviceInfo {DeviceType::linux, QStringLiteral("Linux")}});
    router = routes->installRoutes(ServerRouteInfo {
        QStringLiteral("Fuzz"), QStringLiteral("0123456789abcdef0123456789abcdef01234567"), 41284});
    // A route that streams its whole body (as uploads do), with a small limit.
    router->addRoute({"POST", "/stream",
        [](HttpRequestPtr r) -> QCoro::Task<HttpResponse> {
            const QByteArray all = co_await drain(*r->body);
            co_return HttpResponse::text(200, QByteArray::number(all.size()));
        },
        4096});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest arrives: in one piece or in slices.
    const size_t slice = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    auto *transport = new MemoryTransport;
    auto connection = std::make_unique<HttpConnection>(transport, router,
        HttpConnection::Peer {QHostAddress(QStringLiteral("127.0.0.1")), 40000, std::nullopt});
    connection->start();
    if (data[0] & 0x80) {
        transport->receive(input);
    } else {
        for (qsizetype at = 0; at < input.size(); at += qsizetype(slice)) {
            transport->receive(input.mid(at, qsizetype(slice)));
            settle();
        }
    }
    settle();
    transport->finishInput();
    settle();
    connection.reset();
    settle();
    return 0;
}
