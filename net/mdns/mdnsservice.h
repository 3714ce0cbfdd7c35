#pragma once

#include "core/async/clock.h"
#include "core/log/logger.h"
#include "net/mdns/dnssdbackend.h"
#include "net/mdns/mdnscompletion.h"
#include "net/mdns/mdnsregistry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class NetworkLogService;

// The verified endpoint of one service name.
struct MdnsEndpoint
{
    QString ip;
    int port = 0;
    QString fingerprint;
    bool operator==(const MdnsEndpoint &) const = default;
};

// A browse that fails is retried this many times, after 1, 2 and 4 recovery units.
inline constexpr int kMaxBrowseRecoveries = 3;
inline constexpr std::chrono::milliseconds kBrowseRecoveryUnit {1000};
// A browse that ran this long before failing starts the retry count afresh.
inline constexpr std::chrono::seconds kBrowseHealthyRun {60};

// Advertises this device as a DNS-SD service and browses for the other devices of the
// same service type; every resolved service is confirmed by a HELLO before the registry
// hears of it. Browse starts and teardowns run one after another on a serial queue;
// resolves, verifications and lost events carry the generation and session numbers of
// their browse and give up once those moved on. No operation raises to its caller.
class MdnsService : public QObject
{
    Q_OBJECT
public:
    MdnsService(std::unique_ptr<DnsSdBackend> backend, MdnsRegistry &registry,
        MdnsEnvironment &environment, NetworkLogService &networkLog, Clock &clock = Clock::system(),
        QObject *parent = nullptr);
    ~MdnsService() override;

    // Advertises once; waits for an advertisement being started; nothing when one runs.
    QCoro::Task<void> ensureAdvertised(int port);
    QCoro::Task<void> stopAdvertising();
    // Queue a browse start, or invalidate the running browse and queue its teardown.
    QCoro::Task<void> startBrowsing();
    QCoro::Task<void> stopBrowsing();

    bool isAdvertising() const { return m_broadcast != nullptr; }
    bool isBrowsing() const { return m_browseStartedAt.has_value(); }
    std::optional<MdnsEndpoint> verifiedEndpoint(const QString &serviceName) const;

    void setBrowseRecoveryUnit(std::chrono::milliseconds unit) { m_recoveryUnit = unit; }

private:
    using Step = std::function<QCoro::Task<void>()>;

    QCoro::Task<void> enqueue(Step operation);
    QCoro::Task<void> guarded(QString label, Step step);
    void guardedNow(const QString &label, const std::function<void()> &step);

    QCoro::Task<void> browse(quint64 generation);
    void stopBrowse();
    void scheduleBrowseRecovery(quint64 generation);
    void cancelRecovery();
    void onBrowseEvent(quint64 generation, const DnsSdBrowser *browser, quint64 session,
        const QString &ownFingerprint, const DnsSdBrowseEvent &event);
    void onBrowseError(quint64 generation, const DnsSdBrowser *browser, const DnsSdError &error);
    void resolveService(const DnsSdService &service);
    QCoro::Task<void> verifyService(DnsSdService service, QString ownFingerprint, quint64 session);
    QCoro::Task<void> verifyEndpoints(
        DnsSdService service, std::optional<QString> fingerprint, quint64 session);
    void acceptEndpoint(const DnsSdService &service, const Device &device,
        const std::optional<QString> &fingerprint, bool known);
    void onServiceLost(const DnsSdService &service, quint64 session);
    std::optional<Device> knownDevice(const std::optional<QString> &fingerprint) const;

    QCoro::Task<void> advertise(int port);
    void onAdvertiseEvent(const DnsSdAdvertiseEvent &event);
    void onAdvertiseError(const DnsSdError &error);

    void addLog(const QString &line);

    std::unique_ptr<DnsSdBackend> m_backend;
    MdnsRegistry &m_registry;
    MdnsEnvironment &m_environment;
    NetworkLogService &m_networkLog;
    Clock &m_clock;
    Logger m_logger;
    std::chrono::milliseconds m_recoveryUnit = kBrowseRecoveryUnit;

    std::unique_ptr<DnsSdAdvertisement> m_broadcast;
    QList<QMetaObject::Connection> m_broadcastEvents;
    std::shared_ptr<MdnsCompletion> m_advertiseInFlight;

    std::unique_ptr<DnsSdBrowser> m_discovery;
    QList<QMetaObject::Connection> m_discoveryEvents;
    std::shared_ptr<MdnsCompletion> m_operations;
    std::unique_ptr<ScheduledCall> m_recoveryTimer;
    int m_recoveryRetries = 0;
    quint64 m_browseGeneration = 0;
    std::optional<Clock::TimePoint> m_browseStartedAt;
    quint64 m_discoverySession = 0;
    QHash<QString, MdnsEndpoint> m_verifiedEndpoints;
    QHash<QString, std::shared_ptr<MdnsCompletion>> m_verifications;
};

} // namespace parcelo
