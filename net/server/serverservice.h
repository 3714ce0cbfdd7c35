#pragma once

#include "core/log/logger.h"
#include "core/records/deviceinfo.h"
#include "core/records/settingsstate.h"
#include "core/records/storedsecuritycontext.h"
#include "core/state/statenotifier.h"
#include "net/server/peerroutes.h"
#include "net/server/servercontext.h"
#include "net/server/serverstate.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class DnsSdControl;
class NetworkLogService;

inline constexpr int kDefaultServerPort = 41284;

// Owns the peer HTTPS server: starts it with the device identity, proves it answers,
// publishes it as ServerState, and stops or restarts it on request. Absent state means
// stopped. The route table's limiters live here, across restarts.
class ServerService : public QObject, public StateNotifier<std::optional<ServerState>>
{
    Q_OBJECT
public:
    struct Dependencies
    {
        std::function<SettingsState()> settings;
        std::function<StoredSecurityContext()> identity;
        // The computer's name for a blank alias; QSysInfo's host name when empty.
        std::function<QString()> computerName;
        DeviceInfo deviceInfo;
        NetworkLogService *networkLog = nullptr;
        DnsSdControl *dnsSd = nullptr;
        // What the info and hello routes feed; none: nobody is registered.
        PeerRegistry *registry = nullptr;
        // The show route's window; none: the answer is all.
        AppWindowPresenter *window = nullptr;
        // The receiving side's routes (pairing and transfers); none: "Not available".
        ReceiveRouteHandler *receiveHandler = nullptr;
        Clock *clock = nullptr; // for the limiters; the system clock when none
        // All IPv4 addresses in the product; tests bind the loopback address.
        QHostAddress bindAddress = QHostAddress::AnyIPv4;
        // The readiness check; the loopback request of waitUntilReady when empty.
        std::function<QCoro::Task<>(QString fingerprint, quint16 port)> readinessCheck;
    };

    explicit ServerService(Dependencies dependencies, QObject *parent = nullptr);
    ~ServerService() override;

    // The running state, or nothing when a server already runs. Throws when the port
    // cannot be bound or the server does not become ready; nothing stays bound then.
    QCoro::Task<std::optional<ServerState>> start(QString alias, int port);
    QCoro::Task<std::optional<ServerState>> startFromSettings();
    QCoro::Task<std::optional<ServerState>> restart();
    QCoro::Task<std::optional<ServerState>> restartWith(QString alias, int port);
    // Never throws for a stopped server.
    QCoro::Task<> stop();

    QString defaultDeviceAlias() const;

    ServerContext &context() { return m_context; }

private:
    friend class ServerContext;

    Dependencies m_deps;
    Logger m_logger;
    ServerContext m_context;
    PeerRoutes m_routes;
};

} // namespace parcelo
