// The scan operations of the nearby-devices registry: refresh of the known devices,
// probes of the paired devices, /24 network and range scans, announcements and the
// multicast restart.
#include "core/async/rundetached.h"
#include "core/async/taskpool.h"
#include "core/log/networklogservice.h"
#include "net/discovery/iprange.h"
#include "net/mdns/mdnscompletion.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/nearby/nearbyenvironment.h"
#include "net/nearby/nearbymulticast.h"

#include <QPointer>
#include <exception>

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {

using ProbePool = TaskPool<std::optional<Device>>;

} // namespace

// Copies the current state, changes the one flag and puts the copy back through setState, so the
// other fields carry over unchanged.
void NearbyDevicesService::setScanning(bool scanning)
{
    NearbyDevicesState next = state();
    next.scanningNow = scanning;
    setState(std::move(next));
}

// Runs one pass over the known devices at a time. A caller that finds a refresh running waits for
// it and returns, even with force set; force lifts just the spacing. Nothing happens while the
// registry is not discoverable.
QCoro::Task<> NearbyDevicesService::refreshKnownDevices(bool force)
{
    QPointer<NearbyDevicesService> self(this);
    while (self && isDiscoverable()) {
        // The local copy of the shared pointer keeps the completion alive during the wait, after
        // the member has been reset.
        if (const auto running = m_refreshInFlight) {
            co_await MdnsCompletion::wait(running);
            co_return;
        }
        if (const auto pass = m_heartbeatInFlight) {
            co_await MdnsCompletion::wait(pass);
            // A heartbeat pass does not stand in for a refresh, so start over: by now another
            // caller may have begun a refresh or discovery may have been switched off.
            continue;
        }
        if (!force && m_lastRefreshAt && m_clock.now() - *m_lastRefreshAt < kRefreshSpacing)
            co_return;

        // Set before the first suspension below, so a second caller sees this refresh and joins it
        // instead of probing the same devices again.
        auto refresh = std::make_shared<MdnsCompletion>();
        m_refreshInFlight = refresh;
        std::exception_ptr failure;
        try {
            co_await checkKnownDevices();
        } catch (...) {
            failure = std::current_exception();
        }
        if (self) {
            // The time is taken at the end and also after a failure, so a failed pass delays the
            // next unforced one by the same 20 seconds.
            m_lastRefreshAt = m_clock.now();
            if (m_refreshInFlight == refresh)
                m_refreshInFlight.reset();
        }
        // Waiters are released even when the registry is gone or the pass failed. They hold the
        // completion themselves and do not receive the exception, which goes to the caller that
        // ran the pass.
        refresh->finish();
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
}

// Asks each candidate at its stored address and applies the answers one by one as they arrive, not
// in list order. The busy fingerprints go into the choice of candidates, and stale entries are
// pruned first.
QCoro::Task<> NearbyDevicesService::checkKnownDevices()
{
    if (!isDiscoverable())
        co_return;
    pruneStale();
    const QList<Device> known = candidates(busyFingerprints());
    if (known.isEmpty())
        co_return;

    std::vector<TaskPool<CheckResult>::TaskFn> tasks;
    tasks.reserve(known.size());
    for (const Device &device : known)
        tasks.push_back([this, device] { return checkKnownDevice(device); });
    QPointer<NearbyDevicesService> self(this);
    TaskPool<CheckResult> pool(kProbePoolLimit, std::move(tasks));
    while (auto result = co_await pool.next()) {
        // Each wait may outlive the registry or the discoverable setting, so both are tested
        // before a result touches the device list.
        if (!self || !isDiscoverable())
            break;
        // Unlike a heartbeat, one failed refresh probe is enough to drop the device.
        if (result->answer)
            registerDevice(*result->answer);
        else
            removeIfStillAt(result->device);
    }
}

// Looks for paired devices at their stored addresses, skipping those where some device is already
// registered. The stored fingerprint goes along as the one expected from the answer.
QCoro::Task<> NearbyDevicesService::probeFavorites(QList<FavoriteDevice> paired)
{
    if (!isDiscoverable())
        co_return;
    std::vector<ProbePool::TaskFn> tasks;
    for (const FavoriteDevice &favorite : std::as_const(paired)) {
        // Two paired devices stored at one address: only the first is asked there.
        const auto first = std::find_if(paired.cbegin(), paired.cend(),
            [&](const FavoriteDevice &f) { return f.ip == favorite.ip; });
        if (first->fingerprint != favorite.fingerprint || state().devices.contains(favorite.ip))
            continue;
        tasks.push_back([this, favorite] {
            return probeAddress(favorite.ip, favorite.port, favorite.fingerprint);
        });
    }
    if (tasks.empty())
        co_return;
    QPointer<NearbyDevicesService> self(this);
    ProbePool pool(kProbePoolLimit, std::move(tasks));
    while (auto result = co_await pool.next()) {
        if (!self || !isDiscoverable())
            break;
        if (*result)
            registerDevice(**result);
    }
}

QCoro::Task<std::optional<Device>> NearbyDevicesService::probeUnregistered(QString ip, int port)
{
    // Another path may have registered the address while this task waited for its turn.
    if (state().devices.contains(ip))
        co_return std::nullopt;
    // A scan does not know who lives at an address, so no fingerprint is expected.
    co_return co_await probeAddress(ip, port, std::nullopt);
}

// Probes the 254 host addresses of the /24 network around localAddress. While it runs,
// localAddress stays in runningIps, which makes a second call for the same address return at once.
QCoro::Task<> NearbyDevicesService::scanSubnet(
    QStringList excluded, QString localAddress, int port, std::optional<int> limit)
{
    if (!isDiscoverable() || state().runningIps.contains(localAddress))
        co_return;
    const std::optional<quint32> local = ipv4ToInt(localAddress);
    if (!local)
        co_return;
    {
        // Marked before the first suspension; the early returns above come before it, so they
        // leave no mark behind.
        NearbyDevicesState next = state();
        next.runningIps.insert(localAddress);
        setState(std::move(next));
    }

    const quint32 base = *local & 0xffffff00u;
    QStringList addresses;
    for (quint32 host = 1; host <= 254; ++host) {
        const QString address = intToIpv4(base + host);
        if (address != localAddress && !excluded.contains(address)
            && !state().devices.contains(address))
            addresses.append(address);
    }
    // The own address answers as self-discovered; probing it keeps the scan's shape (one
    // pool, one end) when nothing else is left.
    if (addresses.isEmpty())
        addresses.append(localAddress);

    // Cancels a pool still stored under this address before the new one takes its place.
    if (const auto previous = m_scanPools.take(localAddress))
        previous->cancel();
    std::vector<ProbePool::TaskFn> tasks;
    tasks.reserve(addresses.size());
    for (const QString &address : std::as_const(addresses))
        tasks.push_back([this, address, port] { return probeUnregistered(address, port); });
    // Shared between this coroutine and m_scanPools, so the pool can be cancelled through the map
    // while the loop below still holds it.
    auto pool = std::make_shared<ProbePool>(limit.value_or(kProbePoolLimit), std::move(tasks));
    m_scanPools.insert(localAddress, pool);

    QPointer<NearbyDevicesService> self(this);
    while (auto result = co_await pool->next()) {
        if (!self || !isDiscoverable())
            break;
        if (*result)
            registerDevice(**result);
    }
    if (!self)
        co_return;
    // Removes the entry just when it is still this scan's pool; a later one stored under the same
    // address stays.
    if (m_scanPools.value(localAddress) == pool)
        m_scanPools.remove(localAddress);
    // Reads the state afresh, since it may have changed during the scan. Leaving the loop early
    // because discovery was switched off also ends here, so the address does not stay marked as
    // running.
    NearbyDevicesState next = state();
    next.runningIps.remove(localAddress);
    setState(std::move(next));
}

// Returns true once probes were started, whether or not a device answered, and false when there
// was nothing to scan: not discoverable, a refused range text or no address left.
QCoro::Task<bool> NearbyDevicesService::scanConfiguredRange(
    QStringList excluded, int port, QString rangeText)
{
    if (!isDiscoverable())
        co_return false;
    IpRangeRefusal refusal = IpRangeRefusal::Malformed;
    const std::optional<IpRange> range = parseIpRange(rangeText, &refusal);
    if (!range) {
        addLog(
            u"[Scan] Ignored IP range "_s + escapeForLog(rangeText) + u": "_s + describe(refusal));
        co_return false;
    }
    QStringList addresses;
    for (quint64 value = range->start; value <= range->end; ++value) {
        const quint32 last = quint32(value) & 0xff;
        if (last == 0 || last == 255)
            continue;
        const QString address = intToIpv4(quint32(value));
        if (!excluded.contains(address) && !state().devices.contains(address))
            addresses.append(address);
    }
    if (addresses.isEmpty())
        co_return false;

    std::vector<ProbePool::TaskFn> tasks;
    tasks.reserve(addresses.size());
    for (const QString &address : std::as_const(addresses))
        tasks.push_back(
            [this, address, port] { return probeAddress(address, port, std::nullopt); });
    QPointer<NearbyDevicesService> self(this);
    ProbePool pool(kProbePoolLimit, std::move(tasks));
    while (auto result = co_await pool.next()) {
        if (!self || !isDiscoverable())
            break;
        if (*result)
            registerDevice(**result);
    }
    co_return true;
}

// Starts the announcement and returns without waiting for it to be sent.
void NearbyDevicesService::announce(bool force, bool burst)
{
    if (!isDiscoverable())
        return;
    // The multicast service logs its own failures.
    runDetached(m_multicast.announce(force, burst), m_logger);
}

// Unlike announce, this does not test isDiscoverable, and the caller can wait for it to finish.
QCoro::Task<> NearbyDevicesService::announceExit()
{
    co_await m_multicast.announceExit();
}

QCoro::Task<> NearbyDevicesService::whenMulticastQueueIdle()
{
    co_await m_multicast.whenListenerQueueIdle();
}

// Returns true when the listener was restarted, false when it was stopped because discovery or the
// multicast setting is off.
QCoro::Task<bool> NearbyDevicesService::restartMulticast()
{
    // Cleared before the restart, so the listener does not start from interfaces cached under the
    // old network.
    m_multicast.clearInterfaceCache();
    QPointer<NearbyDevicesService> self(this);
    if (isDiscoverable() && m_environment.isMulticastScanEnabled()) {
        co_await m_multicast.restartListener();
        // Detached, so the caller waits for the listener but not for the probes of the known
        // devices.
        if (self && m_environment.isServerRunning())
            runDetached(refreshThenAnnounce(), m_logger);
        co_return true;
    }
    co_await m_multicast.stopListener();
    co_return false;
}

QCoro::Task<> NearbyDevicesService::refreshThenAnnounce()
{
    QPointer<NearbyDevicesService> self(this);
    try {
        // An unforced refresh may return at once because of its spacing; the announcement still
        // follows.
        co_await refreshKnownDevices(false);
    } catch (const std::exception &e) {
        if (self)
            m_logger.warning(u"Refresh of known devices failed"_s, QString::fromUtf8(e.what()));
    } catch (...) {
    }
    // Also reached after a failed refresh, because finding peers by announcement does not depend
    // on it.
    if (self)
        announce(/*force=*/true, /*burst=*/false);
}

} // namespace parcelo
