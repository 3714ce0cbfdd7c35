#pragma once

#include "core/async/clock.h"
#include "core/async/serialqueue.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace parcelo {

class MulticastEnvironment;
class MulticastPeerSink;
class MulticastSocket;
class MulticastSocketFactory;
class NetworkInterfaceProvider;
class NetworkLogService;

inline constexpr std::chrono::seconds kAnnouncementSpacing {10};
inline constexpr std::chrono::seconds kInterfaceCacheLifetime {5};
inline constexpr std::chrono::milliseconds kBurstGap {120};
inline constexpr int kBurstPasses = 3;
// Shut-down waits this long at most for the exit announcement.
inline constexpr std::chrono::milliseconds kExitAnnouncementWait {400};

// An interface announcements go out on and the listener joins on.
struct UsableInterface
{
    QString name;
    QHostAddress address; // its first IPv4 address that is neither loopback nor link-local
    bool operator==(const UsableInterface &) const = default;
};

// UDP multicast announcements of this device, and the listener that hears other peers'
// announcements and hands them to the registry for confirmation.
class MulticastService : public QObject
{
    Q_OBJECT
public:
    // sink: the registry that hears the peers' announcements; none: the device counts as
    // discoverable and heard peers go nowhere.
    MulticastService(MulticastEnvironment &environment, NetworkLogService &networkLog,
        MulticastPeerSink *sink, std::unique_ptr<NetworkInterfaceProvider> interfaces,
        std::unique_ptr<MulticastSocketFactory> sockets, Clock &clock, QObject *parent = nullptr);
    // The real interface list and UDP sockets.
    MulticastService(MulticastEnvironment &environment, NetworkLogService &networkLog,
        MulticastPeerSink *sink, QObject *parent = nullptr);
    ~MulticastService() override;

    QByteArray buildAnnouncement(bool exit) const;
    // Taken from the system at most every 5 s unless the cache was cleared.
    QList<UsableInterface> usableInterfaces();
    void clearInterfaceCache();

    // Never throws; failures go to the logs.
    QCoro::Task<> announce(bool burst = false, bool force = false, bool exit = false);
    // The exit announcement, waited for at most limit.
    QCoro::Task<> announceExit(std::chrono::milliseconds limit = kExitAnnouncementWait);

    // Start and stop run one at a time, in call order.
    QCoro::Task<> startListener();
    // True when a listener was running.
    QCoro::Task<bool> stopListener();
    // Completes once every listener start and stop queued before it has ended.
    QCoro::Task<> whenListenerQueueIdle();
    bool isListening() const { return m_listening; }

    // One received datagram from sender. Never throws.
    QCoro::Task<> handleDatagram(QByteArray datagram, QHostAddress sender);

Q_SIGNALS:
    void exitAnnouncementDone();

private:
    struct Joined
    {
        QStringList names;
        std::unique_ptr<MulticastSocket> socket;
    };

    bool isDiscoverable() const;
    int tcpPort() const;
    std::optional<Joined> bindAndJoin(const QString &group, int port);
    void runStartListener();
    bool runStopListener();
    void onReadyRead(MulticastSocket *socket);
    void onListenerFailed(const QString &error);

    MulticastEnvironment &m_environment;
    NetworkLogService &m_networkLog;
    MulticastPeerSink *m_sink;
    std::unique_ptr<NetworkInterfaceProvider> m_interfaces;
    std::unique_ptr<MulticastSocketFactory> m_sockets;
    Clock &m_clock;

    bool m_listening = false;
    std::unique_ptr<MulticastSocket> m_socket;
    std::optional<QList<UsableInterface>> m_interfaceCache;
    Clock::TimePoint m_interfaceCacheTime;
    std::optional<Clock::TimePoint> m_lastAnnouncement;
    SerialQueue m_listenerQueue;
};

} // namespace parcelo
