#pragma once

#include "core/async/clock.h"
#include "core/log/logger.h"
#include "core/records/device.h"
#include "core/records/favoritedevice.h"
#include "core/records/settingsstate.h"
#include "net/http/peerrequest.h"
#include "net/server/httprequest.h"
#include "net/server/httpresponse.h"
#include "net/server/receiveroutehandler.h"
#include "transfer/send/transfernotice.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class FavoriteDevicesService;
class NetworkLogService;
class PairResponseChannel;
class PairingUi;
class ServerContext;

// How long the peer waits for the user's answer once the request page has closed (or at
// all, when no page could be shown). No answer counts as a decline.
inline constexpr std::chrono::seconds kPairAnswerTimeout {300};

// Both sides of the pairing handshake. The requester posts its self-description with a new
// id and stores the peer once it approved; the peer asks its user and stores the requester.
// Each side keeps the other under its own new id, and quotes the other's id as pairId.
class PairingService : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        FavoriteDevicesService *favorites = nullptr;
        NetworkLogService *networkLog = nullptr;
        PairingUi *ui = nullptr; // none: no notices, no pages
        ServerContext *context = nullptr; // the running server's state and limiters
        std::function<bool()> isDiscoverable; // none: discoverable
        std::function<SettingsState()> settings;
        std::function<Device()> ownDevice; // this device as peers see it
        PinPeerFn pinPeer;
        PeerRequestFn waitRequest; // the long-wait client
        // After a connection error: true when the device still answers.
        std::function<QCoro::Task<bool>(Device)> recheckDevice;
        std::chrono::milliseconds answerTimeout = kPairAnswerTimeout;
        Clock *clock = nullptr; // the answer wait; the system clock when none
    };

    explicit PairingService(Dependencies dependencies, QObject *parent = nullptr);

    // Requester side. Never throws; reports to the user through notices only.
    QCoro::Task<> requestPairing(Device device, bool confirm = true);

    // Peer side: POST /pair.
    QCoro::Task<HttpResponse> handlePair(HttpRequestPtr request, ServerRouteInfo server);

    // The request page's answer: puts it into the waiting request, if one waits.
    void answerPairingRequest(bool approved);
    // The page's Approve: stores the (possibly edited) candidate, then answers yes.
    QCoro::Task<> approve(FavoriteDevice candidate);

    bool hasPendingRequest() const;

private:
    QCoro::Task<> doRequestPairing(Device device, bool confirm);
    void notify(
        TransferNoticeKind kind, const QString &device, int count = 0, const QString &detail = {});
    void addNetworkLog(const QString &line) const;
    FavoriteDevice candidateFor(const Device &device) const;
    void clearPendingRequest(const std::shared_ptr<PairResponseChannel> &channel);

    Dependencies m_deps;
    Clock &m_clock;
    Logger m_logger;
};

} // namespace parcelo
