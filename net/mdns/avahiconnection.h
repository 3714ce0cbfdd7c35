#pragma once

#include "net/mdns/qtavahipoll.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <avahi-client/client.h>
#include <chrono>

namespace parcelo {

// Time a running daemon gets to finish registering its host name before a browse or
// advertisement start fails. A daemon that is absent fails the start at once: the
// browse recovery retries, and a missing daemon must not hold up the server start.
inline constexpr std::chrono::milliseconds kAvahiDaemonWait {3000};

// The one Avahi client of the process. It is created on first use; when the daemon goes
// away the client is freed (after telling every browser and advertisement to drop its
// objects) and a new one waits for the daemon to return, without polling.
class AvahiConnection : public QObject
{
    Q_OBJECT
public:
    enum class Status {
        Disconnected, // no client: the system bus could not be reached (or not tried yet)
        Connecting, // a client waits for avahi-daemon to appear on the bus
        Registering, // the daemon is up but its host name is not established yet
        Running,
    };

    explicit AvahiConnection(QObject *parent = nullptr);
    ~AvahiConnection() override;

    Status status() const { return m_status; }
    // The client, while the daemon is up (Registering or Running); else null.
    AvahiClient *client() const;
    QString lastError() const { return m_lastError; }

    // Waits until the daemon can take browsers (Registering or Running) or, with
    // needRunning, entry groups (Running). Raises DnsSdException when the daemon is absent,
    // the bus cannot be reached, or the wait runs out.
    QCoro::Task<void> waitUntilReady(bool needRunning);

Q_SIGNALS:
    void statusChanged(parcelo::AvahiConnection::Status status);
    // The client is about to be freed: free every browser, resolver and entry group now.
    void clientLost(const QString &reason);

private:
    static void clientCallback(AvahiClient *client, AvahiClientState state, void *userdata);
    void onClientState(AvahiClient *client, int state);
    bool ensureClient();
    void dropClient(const QString &reason);
    void setStatus(Status status);

    QtAvahiPoll m_poll;
    AvahiClient *m_client = nullptr;
    Status m_status = Status::Disconnected;
    QString m_lastError;
    bool m_reconnectPending = false;
};

} // namespace parcelo
