/*
 * Runs the scans that look for nearby devices and the restarts of the discovery channels, leaving
 * the probing itself to the registry. A smart scan goes from narrow to wide: known devices,
 * announcements, paired devices, then address ranges. The registry's scanning flag keeps a new
 * scan from starting during a smart scan, while restart requests are counted and merged into one
 * run that all their callers wait for. The service may be destroyed during a wait, so the
 * coroutines hold a QPointer to it and take what they need later as locals.
 */
#include "net/discovery/discoveryservice.h"

#include "core/async/rundetached.h"
#include "core/async/taskpool.h"
#include "core/log/networklogservice.h"
#include "core/util/errortext.h"
#include "core/util/platform.h"
#include "net/discovery/discoverymdns.h"
#include "net/discovery/iprange.h"
#include "net/mdns/mdnscompletion.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/nearby/nearbylimits.h"
#include "net/nearby/paireddevicesaccess.h"

#include <QPointer>
#include <QSet>

namespace parcelo {

using namespace Qt::StringLiterals;

// Shared by the running restart and the callers waiting for it, so it outlives the service if need
// be. The failure has to be set before done is finished, because waiters read it as soon as they
// resume.
struct DiscoveryService::RestartRun
{
    std::shared_ptr<MdnsCompletion> done = std::make_shared<MdnsCompletion>();
    std::exception_ptr failure;
};

QStringList oneAddressPerSubnet(const QStringList &addresses)
{
    QSet<quint32> networks;
    QStringList out;
    for (const QString &address : addresses) {
        const std::optional<quint32> value = ipv4ToInt(address);
        if (!value)
            continue;
        // Clears the last octet, so addresses that differ only there count as one network. The
        // first of them is kept, and input order is preserved.
        const quint32 network = *value & 0xffffff00u;
        if (networks.contains(network))
            continue;
        networks.insert(network);
        out.append(address);
    }
    return out;
}

DiscoveryService::DiscoveryService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_clock(m_deps.clock ? *m_deps.clock : Clock::system())
    , m_logger(QStringLiteral("Discovery"))
{
}

DiscoveryService::~DiscoveryService() = default;

bool DiscoveryService::isServerRunning() const
{
    return m_deps.runningServerPort().has_value();
}

void DiscoveryService::logFailure(const QString &prefix, std::exception_ptr failure)
{
    m_deps.networkLog->addLog(prefix + errorText(failure));
}

QCoro::Task<> DiscoveryService::quickScan(bool full)
{
    NearbyDevicesService &registry = *m_deps.registry;
    // A quick scan gives way to a smart scan in progress but does not set the flag itself.
    if (!isServerRunning() || registry.state().scanningNow)
        co_return;
    // Turns null when the service is destroyed; test it after a wait before touching a member. The
    // registry reference stays usable without it.
    QPointer<DiscoveryService> self(this);
    std::exception_ptr failure;
    try {
        co_await registry.refreshKnownDevices(full);
        if (full && self && m_deps.paired)
            co_await registry.probeFavorites(m_deps.paired->pairedDevices());
        if (self && m_deps.settings().multicastScan)
            registry.announce(/*force=*/full, /*burst=*/false);
    } catch (...) {
        // Kept for the log and not rethrown, so a failed scan ends normally for its caller.
        failure = std::current_exception();
    }
    if (failure && self)
        logFailure(u"[Scan] Quick scan failed: "_s, failure);
}

QCoro::Task<> DiscoveryService::smartScan(bool afterRestart, bool forceRefresh)
{
    NearbyDevicesService &registry = *m_deps.registry;
    if (!isServerRunning() || registry.state().scanningNow)
        co_return;
    // No wait lies between the test above and this line, so a second call on the same thread
    // cannot slip in and start another scan.
    registry.setScanning(true);
    QPointer<DiscoveryService> self(this);
    std::exception_ptr failure;
    try {
        co_await smartScanSteps(afterRestart, forceRefresh);
    } catch (...) {
        failure = std::current_exception();
    }
    // The registry lives as long as the process; clear the flag whatever happened here.
    registry.setScanning(false);
    if (failure && self)
        logFailure(u"[Scan] Smart scan failed: "_s, failure);
}

// After a restart, two stages are left out: the refresh of known devices at the start and the scan
// of the local networks at the end.
QCoro::Task<> DiscoveryService::smartScanSteps(bool afterRestart, bool forceRefresh)
{
    NearbyDevicesService &registry = *m_deps.registry;
    QPointer<DiscoveryService> self(this);
    if (!afterRestart)
        co_await registry.refreshKnownDevices(forceRefresh);
    if (!self)
        co_return;

    bool waitForAnswers = false;
    if (m_deps.settings().mdnsScan && m_deps.mdns) {
        waitForAnswers = true;
        co_await m_deps.mdns->startBrowsing();
        if (!self)
            co_return;
    }
    if (m_deps.settings().multicastScan) {
        waitForAnswers = true;
        registry.announce(/*force=*/forceRefresh || afterRestart, /*burst=*/true);
    }
    // One wait covers both channels, and it is skipped when neither was used.
    if (waitForAnswers) {
        co_await m_clock.sleep(kAnnouncementAnswerWait);
        if (!self)
            co_return;
    }

    const QList<FavoriteDevice> paired
        = m_deps.paired ? m_deps.paired->pairedDevices() : QList<FavoriteDevice> {};
    co_await registry.probeFavorites(paired);
    if (!self)
        co_return;

    // Read again after the waits above, so a change made meanwhile counts. From here on, one
    // snapshot supplies both the port and the range.
    const SettingsState settings = m_deps.settings();
    if (!settings.fullNetScan)
        co_return;
    QStringList excluded;
    // The paired list is fetched anew because it may have changed during the probes. Its addresses
    // are excluded, having just been probed.
    for (const FavoriteDevice &favorite : m_deps.paired ? m_deps.paired->pairedDevices() : paired)
        excluded.append(favorite.ip);
    const int port = settings.port;
    bool rangeScanned = false;
    if (settings.scanIpRange)
        rangeScanned = co_await registry.scanConfiguredRange(excluded, port, *settings.scanIpRange);
    // A configured range that was scanned replaces the scan of the local networks; if it reports
    // false, that scan still follows.
    if (!self || rangeScanned || afterRestart)
        co_return;
    co_await scanNetworks(excluded, port);
}

QCoro::Task<> DiscoveryService::scanNetworks(QStringList excluded, int port)
{
    NearbyDevicesService &registry = *m_deps.registry;
    const QStringList networks = oneAddressPerSubnet(m_deps.scanAddresses());
    if (networks.isEmpty())
        co_return;
    // Off the desktop the networks are scanned one after another, so their probes never add up.
    if (!isDesktop()) {
        for (const QString &address : networks)
            co_await registry.scanSubnet(excluded, address, port);
        co_return;
    }
    // Side by side, sharing one budget of probes in flight.
    const int limit = subnetProbeLimit(int(networks.size()));
    std::vector<TaskPool<bool>::TaskFn> scans;
    for (const QString &address : networks) {
        // A lambda's captures live in the lambda object, not in the coroutine frame. The outer
        // lambda therefore only passes them as parameters to an inner coroutine without captures,
        // whose frame owns the copies even after the outer lambda is gone.
        scans.push_back([&registry, excluded, address, port, limit]() -> QCoro::Task<bool> {
            return [](NearbyDevicesService &registry, QStringList excluded, QString address,
                       int port, int limit) -> QCoro::Task<bool> {
                co_await registry.scanSubnet(excluded, address, port, limit);
                co_return true;
            }(registry, excluded, address, port, limit);
        });
    }
    TaskPool<bool> all(int(scans.size()), std::move(scans));
    // The results carry no information. The loop holds this coroutine, and with it the local pool,
    // until the pool reports its end.
    while (co_await all.next()) { }
}

QCoro::Task<> DiscoveryService::refreshNearby()
{
    co_await smartScan(/*afterRestart=*/false, /*forceRefresh=*/true);
}

// A call during a run joins it and makes it go round once more. If the first request starts a pass
// with the counter at 1 and two more arrive during it, the counter is 3, and a single further pass
// serves both.
QCoro::Task<> DiscoveryService::restartDiscovery()
{
    ++m_restartRequests;
    std::shared_ptr<RestartRun> run = m_restartRun;
    if (!run) {
        run = std::make_shared<RestartRun>();
        m_restartRun = run;
        runDetached(runRestarts(run), m_logger);
    }
    co_await MdnsCompletion::wait(run->done);
    // Each caller that joined the run gets the same failure. Only the local run is used after the
    // wait, so the service may be gone by now.
    if (run->failure)
        std::rethrow_exception(run->failure);
}

QCoro::Task<> DiscoveryService::runRestarts(std::shared_ptr<RestartRun> run)
{
    QPointer<DiscoveryService> self(this);
    // The counter is at least 1 here, so -1 guarantees a first pass.
    int handled = -1;
    while (self && handled != m_restartRequests) {
        // Taken before the wait: a request that arrives during the restart makes the counter
        // differ from this value and so causes another pass.
        const int seen = m_restartRequests;
        try {
            co_await restartOnce();
            handled = seen;
        } catch (...) {
            // A failure is reported only when no newer request is waiting.
            if (self && m_restartRequests == seen) {
                run->failure = std::current_exception();
                break;
            }
            // A newer request runs next; this failure is superseded.
            handled = seen;
        }
    }
    // The run is detached before its waiters resume, so a caller that asks again at once gets a
    // new run instead of the finished one. There is no wait between leaving the loop and this
    // line, so no request can fall in between.
    if (self && m_restartRun == run)
        m_restartRun.reset();
    // Also reached when the service is gone; without it the callers would wait forever.
    run->done->finish();
}

QCoro::Task<> DiscoveryService::restartOnce()
{
    NearbyDevicesService &registry = *m_deps.registry;
    QPointer<DiscoveryService> self(this);
    if (m_deps.mdns) {
        co_await m_deps.mdns->stopAdvertising();
        co_await m_deps.mdns->stopBrowsing();
    }
    if (!self)
        co_return;
    const bool restarted = co_await registry.restartMulticast();
    if (!self)
        co_return;
    // If multicast did not restart, the known devices are refreshed instead.
    if (!restarted)
        co_await registry.refreshKnownDevices(false);
    if (!self)
        co_return;
    // Read only now, because the server may have stopped or changed its port during the waits
    // above. Without a running server, neither advertising nor browsing is resumed.
    const std::optional<int> port = m_deps.runningServerPort();
    if (port && registry.isDiscoverable() && m_deps.settings().mdnsScan && m_deps.mdns) {
        co_await m_deps.mdns->ensureAdvertised(*port);
        co_await m_deps.mdns->startBrowsing();
    }
}

} // namespace parcelo
