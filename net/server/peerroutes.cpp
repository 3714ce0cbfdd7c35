/*
 * Answers the peer protocol's info, hello and show requests and hands pairing, notification and
 * transfer requests to the receiving side. installRoutes builds a router whose lambdas copy the
 * given server values but point back to this one object, so its limiters and collaborators are
 * shared between tables. Info and hello both feed the peer registry: info by probing an announcing
 * caller in the background, hello by registering the caller from its body. Refusals return early,
 * so the order of the checks decides which status a peer sees.
 */
#include "net/server/peerroutes.h"

#include "core/async/rundetached.h"
#include "core/json/jsondecodeerror.h"
#include "core/log/logger.h"
#include "core/log/networklogservice.h"
#include "core/security/fingerprint.h"
#include "core/util/platform.h"
#include "net/server/peerregistry.h"
#include "net/server/requesthelpers.h"
#include "net/server/serverlimits.h"
#include "net/server/showtoken.h"

namespace parcelo {

namespace {

// Each capacity is both the burst a full bucket allows and the number of tokens regained per
// 60-second window: info regains one each second, pairing one every 6 seconds and pre-upload one
// every 3.
constexpr int kInfoCapacity = 60;
constexpr int kPairCapacity = 10;
constexpr int kPreUploadCapacity = 20;
constexpr std::chrono::seconds kLimiterWindow {60};

// Takes 64 bits so that a huge number is refused before it is narrowed to int: 4294967376 would
// otherwise become 80.
bool isValidPort(qint64 port)
{
    return port > 0 && port < 65536;
}

HttpResponse message(int status, const char *text)
{
    return jsonResponse(status, std::nullopt, QString::fromLatin1(text));
}

// A route bound to its handler; the PeerRoutes object lives as long as the service.
template <typename Fn>
Route makeRoute(const char *method, const char *path, std::optional<qint64> maxBody, Fn fn)
{
    return Route {QByteArray(method), QByteArray(path), RouteHandler(std::move(fn)), maxBody};
}

const Clock &clockOr(const Clock *clock)
{
    return clock ? *clock : Clock::system();
}

bool isLoopback(const QHostAddress &address)
{
    // An IPv4-mapped IPv6 address converts too. The top byte then decides: 0x7F000001 shifted
    // right by 24 bits gives 127.
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 && (ipv4 >> 24) == 127;
}

} // namespace

// The pointers are borrowed and must outlive this object, the clock included, since the limiters
// keep a reference to it. Null is accepted for each.
PeerRoutes::PeerRoutes(Collaborators collaborators)
    : m_deviceInfo(std::move(collaborators.deviceInfo))
    , m_logger(QStringLiteral("Server"))
    , m_networkLog(collaborators.networkLog)
    , m_registry(collaborators.registry)
    , m_window(collaborators.window)
    , m_receiveHandler(collaborators.receiveHandler)
    , m_infoLimiter(kInfoCapacity, kLimiterWindow, clockOr(collaborators.clock))
    , m_pairLimiter(kPairCapacity, kLimiterWindow, clockOr(collaborators.clock))
    , m_preUploadLimiter(kPreUploadCapacity, kLimiterWindow, clockOr(collaborators.clock))
{
}

std::shared_ptr<Router> PeerRoutes::installRoutes(const ServerRouteInfo &server)
{
    auto router = std::make_shared<Router>();
    // The return type is spelled out as a reference; a deduced one would copy the handler into a
    // plain ReceiveRouteHandler and lose its overrides.
    auto receive = [this]() -> ReceiveRouteHandler & {
        return m_receiveHandler ? *m_receiveHandler : m_unavailable;
    };
    router->addRoute(makeRoute("GET", "/velkor/remote/info", kMaxSmallBody,
        [this, server](HttpRequestPtr r) { return handleInfo(r, server); }));
    router->addRoute(makeRoute("POST", "/velkor/remote/hello", kMaxSmallBody,
        [this, server](HttpRequestPtr r) { return handleHello(r, server); }));
    router->addRoute(makeRoute("POST", "/velkor/remote/pair", kMaxSmallBody,
        [receive, server](HttpRequestPtr r) { return receive().handlePair(r, server); }));
    router->addRoute(makeRoute("POST", "/velkor/remote/notify", kMaxSmallBody,
        [receive, server](HttpRequestPtr r) { return receive().handleNotify(r, server); }));
    router->addRoute(makeRoute("POST", "/velkor/remote/pre-upload", kMaxPreUploadBody,
        [receive, server](HttpRequestPtr r) { return receive().handlePreUpload(r, server); }));
    router->addRoute(makeRoute("POST", "/velkor/remote/upload", std::nullopt,
        [receive, server](HttpRequestPtr r) { return receive().handleUpload(r, server); }));
    router->addRoute(makeRoute("POST", "/velkor/remote/cancel", kMaxSmallBody,
        [receive, server](HttpRequestPtr r) { return receive().handleCancel(r, server); }));
    router->addRoute(makeRoute("POST", "/velkor/remote/show", kMaxSmallBody,
        [this](HttpRequestPtr r) { return handleShow(r); }));
    return router;
}

bool PeerRoutes::isDiscoverable() const
{
    // The registry starts discoverable and nothing turns that off; without one, so are we.
    return m_registry ? m_registry->isDiscoverable() : true;
}

RegisterDto PeerRoutes::ownRegisterDto(const ServerRouteInfo &server) const
{
    // The namespace is needed: inside the class the bare name finds this member, which hides the
    // free function.
    return parcelo::ownRegisterDto(server.alias, server.port, server.fingerprint, m_deviceInfo);
}

void PeerRoutes::addNetworkLog(const QString &line) const
{
    if (m_networkLog)
        m_networkLog->addLog(line);
}

QCoro::Task<HttpResponse> PeerRoutes::handleInfo(HttpRequestPtr request, ServerRouteInfo server)
{
    const QString caller = remoteIp(*request);
    // Taken before any other check, so a request answered 412 or 404 uses up a token too.
    if (!m_infoLimiter.tryAcquire(caller))
        co_return message(429, "Too many requests");
    const std::optional<QString> deviceId = request->queryValue(QStringLiteral("deviceId"));
    // This must come before the discoverable check: waitUntilReady sends the server's own
    // fingerprint and accepts only 412, so a device that is not discoverable would otherwise never
    // count as ready.
    if (deviceId && *deviceId == server.fingerprint)
        co_return message(412, "Self-discovered");
    if (!isDiscoverable())
        co_return message(404, "Not available");

    const RegisterDto own = ownRegisterDto(server);
    if (request->hasQueryItem(QStringLiteral("announce"))) {
        // Read as 64 bits: any integer the caller sent is logged as the number it is.
        std::optional<qint64> callerPort;
        // A missing port falls back to this server's own, while unreadable text leaves callerPort
        // empty and is logged as invalid. With port=70000 the number is logged, but the range
        // check below stops the probe.
        if (const auto portText = request->queryValue(QStringLiteral("port"))) {
            bool ok = false;
            const qint64 parsed = portText->toLongLong(&ok);
            if (ok)
                callerPort = parsed;
        } else {
            callerPort = server.port;
        }
        addNetworkLog(QStringLiteral("[TCP] Received /INFO from ") + caller + u':'
            + (callerPort ? QString::number(*callerPort) : QStringLiteral("invalid")));
        // The detached task may outlast this request, which is why onInfoAnnounce takes its
        // strings by value.
        if (callerPort && isValidPort(*callerPort))
            runDetached(onInfoAnnounce(caller, int(*callerPort), deviceId), m_logger);
    }
    co_return jsonResponse(200, own.toJson());
}

QCoro::Task<> PeerRoutes::onInfoAnnounce(QString address, int port, std::optional<QString> deviceId)
{
    // The null test is needed here, since this class's own isDiscoverable reports true without a
    // registry.
    if (!m_registry || !m_registry->isDiscoverable())
        co_return;
    // A device known at this address and port is probed again only when the caller names a
    // different fingerprint.
    if (const auto existing = m_registry->deviceAt(address); existing && existing->port == port) {
        if (!deviceId || sameFingerprint(existing->fingerprint, *deviceId))
            co_return;
    }
    PeerRegistry *registry = m_registry;
    std::optional<Device> device;
    try {
        device = co_await registry->probeAddress(address, port, deviceId);
    } catch (...) {
        co_return; // a failed probe back is not reported
    }
    // The registry outlives the routes' service; re-read whether it still wants peers.
    if (device && m_registry == registry && registry->isDiscoverable())
        registry->registerDevice(*device);
}

QCoro::Task<HttpResponse> PeerRoutes::handleHello(HttpRequestPtr request, ServerRouteInfo server)
{
    const std::optional<QString> body = co_await readSmallBody(request);
    if (!body)
        co_return message(413, "Request body too large");
    RegisterDto dto;
    try {
        const Json json = decodeJsonBody(*body);
        if (!json.is_object())
            co_return message(400, "Request body malformed");
        dto = RegisterDto::fromJson(json);
    } catch (const std::exception &) {
        co_return message(400, "Request body malformed");
    }
    // The body names a fingerprint; only a caller that holds that certificate may claim
    // it, or anyone could register a device under another peer's identity.
    if (!presentedFingerprintMatches(request->peerCertificateFingerprint, dto.fingerprint))
        co_return message(400, "Request body malformed");
    if (dto.fingerprint == server.fingerprint)
        co_return message(412, "Self-discovered");
    // Only the first character counts, so an empty version is refused as well.
    if (!dto.version.startsWith(u'F'))
        co_return message(405, "Not allowed");
    if (!isDiscoverable())
        co_return message(404, "Not available");
    // Unlike info, hello has no fallback to this server's port; past this check dto.port can be
    // dereferenced.
    if (!dto.port || !isValidPort(*dto.port))
        co_return message(400, "Sender port is invalid");

    const QString address = remoteIp(*request);
    const Device device = Device::fromRegisterDto(dto, address, *dto.port);
    addNetworkLog(QStringLiteral("[TCP] Received /HELLO from ") + escapeForLog(dto.alias)
        + QStringLiteral(", ") + address + u':' + QString::number(*dto.port));
    if (PeerRegistry *registry = m_registry) {
        registry->registerDevice(device);
        // Awaited, so the 200 goes out only after the paired-device update has finished.
        co_await registry->updatePairedAddress(dto.fingerprint, dto.alias, address, *dto.port);
    }
    co_return jsonResponse(200, ownRegisterDto(server).toJson());
}

QCoro::Task<HttpResponse> PeerRoutes::handleShow(HttpRequestPtr request)
{
    // Only another instance on this computer may raise the window.
    const std::optional<QString> token = request->queryValue(QStringLiteral("token"));
    if (isLoopback(request->remoteAddress) && token && *token == kShowToken && isDesktop()) {
        if (m_window) {
            try {
                m_window->showAppWindow();
            } catch (...) {
                // The answer does not depend on the window service.
            }
        }
        // Also reached when there is no window presenter or when it threw.
        co_return jsonResponse(200);
    }
    co_return jsonResponse(403);
}

} // namespace parcelo
