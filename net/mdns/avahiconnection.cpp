#include "net/mdns/avahiconnection.h"

#include "net/mdns/dnssdtypes.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>
#include <avahi-client/client.h>
#include <avahi-common/error.h>

namespace parcelo {

namespace {

QString avahiErrorText(int error)
{
    return QString::fromUtf8(avahi_strerror(error));
}

} // namespace

AvahiConnection::AvahiConnection(QObject *parent)
    : QObject(parent)
{
}

AvahiConnection::~AvahiConnection()
{
    if (m_client) {
        Q_EMIT clientLost(QStringLiteral("shutting down"));
        avahi_client_free(m_client);
    }
}

AvahiClient *AvahiConnection::client() const
{
    return (m_status == Status::Registering || m_status == Status::Running) ? m_client : nullptr;
}

void AvahiConnection::clientCallback(AvahiClient *client, AvahiClientState state, void *userdata)
{
    static_cast<AvahiConnection *>(userdata)->onClientState(client, state);
}

bool AvahiConnection::ensureClient()
{
    if (m_client)
        return true;
    int error = 0;
    // NO_FAIL: a client made while the daemon is absent waits for it on the bus instead
    // of failing, so a daemon that starts later is picked up without polling.
    AvahiClient *client = avahi_client_new(
        m_poll.poll(), AVAHI_CLIENT_NO_FAIL, &AvahiConnection::clientCallback, this, &error);
    if (!client) {
        // avahi_client_new has freed the half-made client it may have shown the callback.
        m_client = nullptr;
        m_lastError = QStringLiteral("cannot connect to the system bus: ") + avahiErrorText(error);
        setStatus(Status::Disconnected);
        return false;
    }
    m_client = client;
    // The callback may already have run inside avahi_client_new; read the state again.
    onClientState(client, avahi_client_get_state(client));
    return m_client != nullptr;
}

void AvahiConnection::onClientState(AvahiClient *client, int state)
{
    if (!m_client)
        m_client = client; // called from inside avahi_client_new
    if (client != m_client)
        return;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        setStatus(Status::Running);
        break;
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_COLLISION:
        setStatus(Status::Registering);
        break;
    case AVAHI_CLIENT_CONNECTING: {
        m_lastError = QStringLiteral("avahi-daemon is not running");
        const bool wasUp = m_status == Status::Registering || m_status == Status::Running;
        setStatus(Status::Connecting);
        // Objects made while the daemon was up are dead now.
        if (wasUp)
            Q_EMIT clientLost(m_lastError);
        break;
    }
    case AVAHI_CLIENT_FAILURE: {
        const int error = avahi_client_errno(client);
        m_lastError = avahiErrorText(error);
        setStatus(Status::Disconnected);
        // Freeing the client from inside its own callback is not safe; do it from the loop.
        if (!m_reconnectPending) {
            m_reconnectPending = true;
            QTimer::singleShot(0, this, [this, reconnect = error == AVAHI_ERR_DISCONNECTED] {
                m_reconnectPending = false;
                dropClient(m_lastError);
                if (reconnect)
                    ensureClient();
            });
        }
        break;
    }
    default:
        break;
    }
}

void AvahiConnection::dropClient(const QString &reason)
{
    if (!m_client)
        return;
    AvahiClient *client = m_client;
    // Browsers and entry groups belong to the client: their owners free them first.
    Q_EMIT clientLost(reason);
    m_client = nullptr;
    avahi_client_free(client);
    setStatus(Status::Disconnected);
}

void AvahiConnection::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

QCoro::Task<void> AvahiConnection::waitUntilReady(bool needRunning)
{
    QPointer<AvahiConnection> self(this);
    const auto isReady = [&] {
        return m_status == Status::Running || (!needRunning && m_status == Status::Registering);
    };
    if (!ensureClient())
        throw DnsSdException(m_lastError);
    if (isReady())
        co_return;
    if (m_status != Status::Registering)
        throw DnsSdException(m_lastError);

    const auto deadline = std::chrono::steady_clock::now() + kAvahiDaemonWait;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        co_await qCoro(this, &AvahiConnection::statusChanged, left);
        if (!self)
            throw DnsSdException(QStringLiteral("DNS-SD connection closed"));
        if (isReady())
            co_return;
        if (m_status != Status::Registering)
            throw DnsSdException(m_lastError);
    }
    throw DnsSdException(QStringLiteral("avahi-daemon has not established its host name"));
}

} // namespace parcelo
