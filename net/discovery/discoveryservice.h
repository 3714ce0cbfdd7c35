#pragma once

#include "core/async/clock.h"
#include "core/log/logger.h"
#include "core/records/settingsstate.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class DiscoveryMdns;
class MdnsCompletion;
class NearbyDevicesService;
class NetworkLogService;
class PairedDevicesAccess;

// After asking for announcements and a browse, a smart scan gives the answers this long
// before it probes addresses itself.
inline constexpr std::chrono::milliseconds kAnnouncementAnswerWait {750};

// The one address per /24 network that a smart scan starts from: the first of each.
QStringList oneAddressPerSubnet(const QStringList &addresses);

// Coordinates discovery for the screens and start-up: quick and smart scans, the user's
// refresh, and restarts after a network change (one at a time; requests that arrive
// meanwhile fold into one more run). Scans never raise: failures go to the network log.
class DiscoveryService : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        NearbyDevicesService *registry = nullptr;
        DiscoveryMdns *mdns = nullptr; // none: DNS-SD is left alone
        PairedDevicesAccess *paired = nullptr; // none: no paired device to probe
        NetworkLogService *networkLog = nullptr;
        std::function<SettingsState()> settings;
        std::function<std::optional<int>()> runningServerPort; // none while stopped
        std::function<QStringList()> scanAddresses;
        Clock *clock = nullptr; // the system clock when none
    };

    explicit DiscoveryService(Dependencies dependencies, QObject *parent = nullptr);
    ~DiscoveryService() override;

    QCoro::Task<> quickScan(bool full = false);
    QCoro::Task<> smartScan(bool afterRestart = false, bool forceRefresh = false);
    QCoro::Task<> refreshNearby();
    // Completes when no restart is pending; raises only the failure of a last run that no
    // later request followed.
    QCoro::Task<> restartDiscovery();

private:
    struct RestartRun;

    QCoro::Task<> runRestarts(std::shared_ptr<RestartRun> run);
    QCoro::Task<> restartOnce();
    QCoro::Task<> smartScanSteps(bool afterRestart, bool forceRefresh);
    QCoro::Task<> scanNetworks(QStringList excluded, int port);
    bool isServerRunning() const;
    void logFailure(const QString &prefix, std::exception_ptr failure);

    Dependencies m_deps;
    Clock &m_clock;
    Logger m_logger;
    int m_restartRequests = 0;
    std::shared_ptr<RestartRun> m_restartRun;
};

} // namespace parcelo
