#pragma once

#include "core/log/logger.h"
#include "core/records/deviceinfo.h"
#include "core/records/registerdto.h"
#include "net/server/ratelimiter.h"
#include "net/server/receiveroutehandler.h"
#include "net/server/router.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace parcelo {

class AppWindowPresenter;
class NetworkLogService;
class PeerRegistry;

// The route table of the peer protocol and the routes this layer answers itself (info,
// hello, show). Created once by the server service and kept across restarts, so its rate
// limiters outlive them; each start builds a fresh table with that start's alias,
// fingerprint and port.
class PeerRoutes
{
public:
    struct Collaborators
    {
        DeviceInfo deviceInfo;
        NetworkLogService *networkLog = nullptr;
        PeerRegistry *registry = nullptr;
        AppWindowPresenter *window = nullptr;
        ReceiveRouteHandler *receiveHandler = nullptr;
        Clock *clock = nullptr; // for the limiters; the system clock when none
    };

    explicit PeerRoutes(Collaborators collaborators);

    // The eight routes, in table order, on a new router.
    std::shared_ptr<Router> installRoutes(const ServerRouteInfo &server);

    QCoro::Task<HttpResponse> handleInfo(HttpRequestPtr request, ServerRouteInfo server);
    QCoro::Task<HttpResponse> handleHello(HttpRequestPtr request, ServerRouteInfo server);
    QCoro::Task<HttpResponse> handleShow(HttpRequestPtr request);
    // The probe back of an announcing /info caller; started without waiting.
    QCoro::Task<> onInfoAnnounce(QString address, int port, std::optional<QString> deviceId);

    bool isDiscoverable() const;
    RegisterDto ownRegisterDto(const ServerRouteInfo &server) const;

    RateLimiter &pairLimiter() { return m_pairLimiter; }
    RateLimiter &preUploadLimiter() { return m_preUploadLimiter; }

private:
    void addNetworkLog(const QString &line) const;

    DeviceInfo m_deviceInfo;
    Logger m_logger;
    NetworkLogService *const m_networkLog;
    PeerRegistry *const m_registry;
    AppWindowPresenter *const m_window;
    ReceiveRouteHandler *const m_receiveHandler;
    ReceiveRouteHandler m_unavailable; // answers for the receiving side until one is set
    RateLimiter m_infoLimiter;
    RateLimiter m_pairLimiter;
    RateLimiter m_preUploadLimiter;
};

} // namespace parcelo
