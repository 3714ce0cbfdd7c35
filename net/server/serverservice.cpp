/*
 * Runs the life cycle of the peer HTTPS server. start installs the routes, binds the port, waits
 * until the server proves ready, and only then publishes the state and begins discovery. stop ends
 * discovery, dismisses the receive session, closes the server and clears the state last. The
 * published state is also the test for "already running", and since other calls can run during a
 * co_await, start repeats that test after its waits.
 */
#include "net/server/serverservice.h"

#include "core/security/identity.h"
#include "net/server/httpsserver.h"
#include "net/server/peerregistry.h"
#include "net/server/readinessprobe.h"

#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSysInfo>

namespace parcelo {

// m_routes is built from m_deps, so m_deps must stay declared before it in the class.
ServerService::ServerService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , StateNotifier<std::optional<ServerState>>(std::nullopt)
    , m_deps(std::move(dependencies))
    , m_logger(QStringLiteral("Server"))
    , m_context(*this)
    , m_routes(PeerRoutes::Collaborators {m_deps.deviceInfo, m_deps.networkLog, m_deps.registry,
          m_deps.window, m_deps.receiveHandler, m_deps.clock})
{
}

ServerService::~ServerService() = default;

QString ServerService::defaultDeviceAlias() const
{
    // The host name is asked for only without a callback; a callback that returns an empty name
    // leads straight to "My Device".
    const QString name = m_deps.computerName ? m_deps.computerName() : QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("My Device") : name;
}

QCoro::Task<std::optional<ServerState>> ServerService::start(QString alias, int port)
{
    if (state()) {
        m_logger.info(QStringLiteral("Server already running."));
        co_return std::nullopt;
    }
    alias = alias.trimmed();
    if (alias.isEmpty())
        alias = defaultDeviceAlias();
    // Port 0 or 70000 becomes 41284. The range check also keeps the quint16 cast below from
    // wrapping, which would turn 70000 into 4464.
    if (port < 1 || port > 65535)
        port = kDefaultServerPort;

    // Fetched once, so the routes, the TLS certificate and the readiness check agree even if the
    // stored identity changes during a wait.
    const StoredSecurityContext identity = m_deps.identity();
    auto router = m_routes.installRoutes(ServerRouteInfo {alias, identity.certificateHash, port});
    m_logger.info(QStringLiteral("Starting server..."));

    // Taken before the first wait: the service may be destroyed while this coroutine is suspended,
    // and members must not be touched then.
    QPointer<ServerService> self(this);
    if (ReceiveRouteHandler *handler = m_deps.receiveHandler)
        co_await handler->prepareToServe();
    if (!self)
        co_return std::nullopt;
    // Two overlapping calls can both pass the first test, so it is repeated before binding.
    if (state()) {
        m_logger.info(QStringLiteral("Server already running."));
        co_return std::nullopt;
    }

    const QSslKey key(privateKeyPem(identity.privateKey).toLatin1(), QSsl::Rsa, QSsl::Pem);
    const QSslCertificate certificate(certificatePem(identity.certificate).toLatin1(), QSsl::Pem);
    auto server = std::make_shared<HttpsServer>(certificate, key, std::move(router), m_deps.clock);
    server->listen(m_deps.bindAddress, quint16(port)); // a bind failure reaches the caller

    // C++ forbids co_await inside a catch block, so the exception is carried out of it, the server
    // closed, and the exception rethrown afterwards.
    std::exception_ptr notReady;
    try {
        if (m_deps.readinessCheck)
            co_await m_deps.readinessCheck(identity.certificateHash, server->port());
        else
            co_await waitUntilReady(identity.certificateHash, server->port());
    } catch (...) {
        notReady = std::current_exception();
    }
    if (notReady) {
        // Never leave a half-started server bound.
        co_await server->close();
        std::rethrow_exception(notReady);
    }
    // The server is still a local here, not yet in any state, so this coroutine has to close it
    // itself.
    if (!self) {
        co_await server->close();
        co_return std::nullopt;
    }
    if (state()) {
        // Another start won the race while this one waited for readiness.
        co_await server->close();
        m_logger.info(QStringLiteral("Server already running."));
        co_return std::nullopt;
    }

    ServerState running {server, alias, int(server->port()), std::nullopt, std::nullopt, nullptr};
    m_logger.info(QStringLiteral("Server started. (Port: ") + QString::number(running.port)
        + QStringLiteral(", HTTPS only)"));
    // Published only after the readiness check, so watchers are not told of a server that has yet
    // to answer.
    setState(running);

    if (m_deps.dnsSd && m_deps.settings && m_deps.settings().mdnsScan) {
        m_deps.dnsSd->startAdvertising(running.port);
        m_deps.dnsSd->startBrowsing();
    }
    co_return running;
}

QCoro::Task<std::optional<ServerState>> ServerService::startFromSettings()
{
    const SettingsState settings = m_deps.settings ? m_deps.settings() : SettingsState {};
    return start(settings.deviceName, settings.port);
}

QCoro::Task<std::optional<ServerState>> ServerService::restart()
{
    // The settings are read after stop() has finished, so a change made while it waited still
    // counts.
    QPointer<ServerService> self(this);
    co_await stop();
    if (!self)
        co_return std::nullopt;
    co_return co_await startFromSettings();
}

QCoro::Task<std::optional<ServerState>> ServerService::restartWith(QString alias, int port)
{
    QPointer<ServerService> self(this);
    co_await stop();
    if (!self)
        co_return std::nullopt;
    co_return co_await start(alias, port);
}

QCoro::Task<> ServerService::stop()
{
    m_logger.info(QStringLiteral("Stopping server..."));
    QPointer<ServerService> self(this);
    // Called whatever the mdnsScan setting says now, as it may have changed since the start. The
    // local pointer lets the second call go ahead without touching this object.
    if (DnsSdControl *dnsSd = m_deps.dnsSd) {
        co_await dnsSd->stopAdvertising();
        co_await dnsSd->stopBrowsing();
    }
    if (!self)
        co_return;
    if (ReceiveRouteHandler *handler = m_deps.receiveHandler) {
        co_await handler->dismissSession();
        if (!self)
            co_return;
    }
    if (state()) {
        // This shared_ptr keeps the server alive through close(), even if the state holding it is
        // replaced meanwhile.
        std::shared_ptr<HttpsServer> server = state()->httpServer;
        if (server)
            co_await server->close();
        if (!self)
            co_return;
    }
    // Cleared last: until then start() sees a running server and returns nothing, so it does not
    // bind while the old server is closing.
    setState(std::nullopt);
    m_logger.info(QStringLiteral("Server stopped."));
}

} // namespace parcelo
