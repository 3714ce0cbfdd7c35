#pragma once

#include "core/async/clock.h"
#include "core/log/logger.h"
#include "core/records/device.h"
#include "core/records/favoritedevice.h"
#include "core/records/nearbydevicesstate.h"
#include "core/state/statenotifier.h"
#include "net/mdns/mdnsregistry.h"
#include "net/multicast/multicastpeersink.h"
#include "net/nearby/devicepresence.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace parcelo {

class HelloGate;
class MdnsCompletion;
class NearbyEnvironment;
class NearbyMulticast;
class NearbyProbeClient;
class NetworkLogService;
class PairedDevicesAccess;
template <typename T> class TaskPool;

enum class PresenceSource { udp, mdns };

// The one place that knows which peers are reachable now. Every way of finding a peer ends
// here; the registry keeps one entry per address and per fingerprint, writes a changed
// address back to the paired device, keeps entries alive with heartbeats and drops those
// that stop answering, announce their exit or go unseen for too long. It also carries the
// scans that the discovery service coordinates. No operation raises to its caller.
class NearbyDevicesService : public QObject,
                             public StateNotifier<NearbyDevicesState>,
                             public MulticastPeerSink,
                             public MdnsRegistry
{
    Q_OBJECT
public:
    struct Dependencies
    {
        NearbyProbeClient *client = nullptr;
        NearbyMulticast *multicast = nullptr;
        NearbyEnvironment *environment = nullptr;
        NetworkLogService *networkLog = nullptr;
        // The paired-devices store (a layer above); none: nothing is written back and no
        // paired device is probed.
        PairedDevicesAccess *paired = nullptr;
        Clock *clock = nullptr; // the system clock when none
    };

    explicit NearbyDevicesService(Dependencies dependencies, QObject *parent = nullptr);
    ~NearbyDevicesService() override;

    void registerDevice(Device device);
    // Drops the entry at ip; with a fingerprint only when the entry has it (ignoring case).
    bool removeDevice(const QString &ip, const std::optional<QString> &fingerprint = std::nullopt);
    void clearDevices();
    std::optional<Device> deviceAt(const QString &ip) const;

    // GET /info of ip:port; the paired device with the answer's fingerprint takes the
    // address. Does not register the answer: its caller does.
    QCoro::Task<std::optional<Device>> probeAddress(
        QString ip, int port, std::optional<QString> expectedFingerprint);
    // After a connection error: true when the device still answers (and is registered
    // again), false when it was removed.
    QCoro::Task<bool> recheckDevice(Device device);
    // Whether discovery may contact an address that a peer chose (an announcement's
    // sender, a DNS-SD address, an /info caller): private or link-local, and not one of
    // this machine's own.
    bool isAllowedPeerTarget(const QString &ip) const;

    void markPresence(const QString &fingerprint, PresenceSource source);
    QSet<QString> busyFingerprints() const;
    void runHeartbeats();
    void pruneStale();

    // Scans, coordinated by the discovery service.
    QCoro::Task<> refreshKnownDevices(bool force = false);
    QCoro::Task<> probeFavorites(QList<FavoriteDevice> paired);
    QCoro::Task<> scanSubnet(QStringList excluded, QString localAddress, int port,
        std::optional<int> limit = std::nullopt);
    // True when the range held at least one address to probe.
    QCoro::Task<bool> scanConfiguredRange(QStringList excluded, int port, QString rangeText);
    void setScanning(bool scanning);
    // Asks for an announcement without waiting for it.
    void announce(bool force, bool burst = true);
    QCoro::Task<> announceExit();
    // True when the UDP listener runs afterwards.
    QCoro::Task<bool> restartMulticast();
    QCoro::Task<> whenMulticastQueueIdle();

    // The paired device with this fingerprint takes alias, ip and port. Never throws.
    QCoro::Task<> updatePairedAddress(QString fingerprint, QString alias, QString ip, int port);

    // Private bookkeeping, read by tests.
    std::optional<DevicePresence> presenceOf(const QString &fingerprint) const;
    const QSet<QString> &pendingChecks() const { return m_pendingChecks; }
    bool isHeartbeatRunning() const { return m_heartbeatInFlight != nullptr; }
    bool isRetryScheduled() const { return m_retryTimer != nullptr; }

    // MulticastPeerSink and MdnsRegistry.
    bool isDiscoverable() const override { return state().discoverable; }
    bool removeAnnouncedDevice(const QString &ip, const QString &fingerprint) override;
    void markAnnounced(const QString &fingerprint) override;
    QCoro::Task<> confirmAnnounced(QString ip, int port, QString fingerprint) override;
    QCoro::Task<std::optional<Device>> helloProbe(
        QString ip, int port, std::optional<QString> expectedFingerprint) override;
    std::optional<Device> deviceByFingerprint(const QString &fingerprint) const override;
    void markMdnsPresence(const QString &fingerprint) override;
    void onMdnsLost(const QString &fingerprint, const QString &ip, int port) override;

private:
    using TimePoint = Clock::TimePoint;

    // A device checked by a probe, and what it answered.
    struct CheckResult
    {
        Device device;
        std::optional<Device> answer;
    };

    // Steps 1 to 7 of a registration; true when the published entries changed.
    bool applyRegistration(const Device &device);
    void writeBackPaired(const Device &device);
    bool removeIfStillAt(const Device &device);
    void publishDevices(OrderedMap<QString, Device> devices);
    void dropPending(const QString &fingerprint);
    void prunePresence(TimePoint now);
    std::optional<TimePoint> lastSeenOf(const Device &device, TimePoint now) const;
    bool isHeartbeatDue(const Device &device, TimePoint now) const;
    bool isBusy(const QSet<QString> &busy, const Device &device) const;
    QList<Device> candidates(const QSet<QString> &busy) const;

    void scheduleHeartbeatTick();
    void scheduleRetry();
    QCoro::Task<> runHeartbeatPass(std::shared_ptr<MdnsCompletion> pass);
    QCoro::Task<> heartbeatPass();
    void onHeartbeatResult(const Device &device, const std::optional<Device> &answer);

    QCoro::Task<std::optional<Device>> sendHello(
        QString ip, int port, std::optional<QString> expectedFingerprint);
    std::optional<Device> acceptCachedDevice(
        const std::optional<Device> &device, const std::optional<QString> &expectedFingerprint);
    QCoro::Task<CheckResult> checkKnownDevice(Device device);
    QCoro::Task<> checkKnownDevices();
    QCoro::Task<std::optional<Device>> probeUnregistered(QString ip, int port);
    QCoro::Task<> refreshThenAnnounce();
    void addLog(const QString &line) const;

    NearbyProbeClient &m_client;
    NearbyMulticast &m_multicast;
    NearbyEnvironment &m_environment;
    NetworkLogService &m_networkLog;
    Clock &m_clock;
    PairedDevicesAccess *m_paired;
    Logger m_logger;

    QHash<QString, DevicePresence> m_presence;
    QHash<QString, TimePoint> m_lastSeenByIp;
    QSet<QString> m_pendingChecks;
    QHash<QString, std::shared_ptr<MdnsCompletion>> m_helloInFlight;
    QHash<QString, TimePoint> m_helloStartedAt;
    std::unique_ptr<HelloGate> m_helloGate;
    std::optional<TimePoint> m_lastPresencePruneAt;

    std::shared_ptr<MdnsCompletion> m_heartbeatInFlight;
    std::unique_ptr<ScheduledCall> m_heartbeatTimer;
    std::unique_ptr<ScheduledCall> m_retryTimer;

    std::shared_ptr<MdnsCompletion> m_refreshInFlight;
    std::optional<TimePoint> m_lastRefreshAt;
    QHash<QString, std::shared_ptr<TaskPool<std::optional<Device>>>> m_scanPools;
};

} // namespace parcelo
