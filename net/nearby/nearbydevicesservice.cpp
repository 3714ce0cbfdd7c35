/*
 * Keeps the published list of reachable peers and decides when an entry enters, moves or leaves. A
 * sighting goes through helloProbe, the gate and sendHello to applyRegistration, which publishes
 * the entry. A timer drives runHeartbeats, whose pass checks listed devices and hands each result
 * to onHeartbeatResult, to register or remove. Presence by fingerprint, last-seen times by address
 * and the pending checks sit beside the list and must change with it. The service can be destroyed
 * while a coroutine waits, so a QPointer is tested before members are used again.
 */
#include "net/nearby/nearbydevicesservice.h"

#include "core/async/rundetached.h"
#include "core/async/taskpool.h"
#include "core/log/networklogservice.h"
#include "core/security/fingerprint.h"
#include "net/mdns/mdnscompletion.h"
#include "net/nearby/hellogate.h"
#include "net/nearby/nearbyenvironment.h"
#include "net/nearby/nearbymulticast.h"
#include "net/nearby/nearbyprobeclient.h"
#include "net/nearby/paireddevicesaccess.h"
#include "net/network/networkstateservice.h"

#include <QHostAddress>
#include <QPointer>
#include <exception>

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {

QString helloKey(const QString &ip, int port)
{
    return ip + u':' + QString::number(port);
}

// A time that was never set counts as older than any span. The comparison is strict: with a span
// of 30 seconds, an age of exactly 30 is not older yet.
template <typename T> bool olderThan(const std::optional<T> &time, T now, std::chrono::seconds span)
{
    return !time || now - *time > span;
}

} // namespace

// The client, multicast, environment and network log pointers are dereferenced here and must not
// be null. Only paired and clock may be left out.
NearbyDevicesService::NearbyDevicesService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , StateNotifier<NearbyDevicesState>(NearbyDevicesState {})
    , m_client(*dependencies.client)
    , m_multicast(*dependencies.multicast)
    , m_environment(*dependencies.environment)
    , m_networkLog(*dependencies.networkLog)
    , m_clock(dependencies.clock ? *dependencies.clock : Clock::system())
    , m_paired(dependencies.paired)
    , m_logger(u"NearbyDevices"_s)
    , m_helloGate(std::make_unique<HelloGate>(m_clock))
{
    scheduleHeartbeatTick();
}

NearbyDevicesService::~NearbyDevicesService()
{
    // Both timers' callbacks capture this, so they go before anything else is torn down.
    m_heartbeatTimer.reset();
    m_retryTimer.reset();
    for (const auto &pool : std::as_const(m_scanPools))
        pool->cancel();
    m_scanPools.clear();
}

void NearbyDevicesService::addLog(const QString &line) const
{
    m_networkLog.addLog(line);
}

// --- entries -------------------------------------------------------------------------

void NearbyDevicesService::publishDevices(OrderedMap<QString, Device> devices)
{
    // Starts from a copy of the current state, so the fields other than the devices keep their
    // values.
    NearbyDevicesState next = state();
    next.devices = std::move(devices);
    setState(std::move(next));
}

std::optional<Device> NearbyDevicesService::deviceAt(const QString &ip) const
{
    if (const Device *device = state().devices.find(ip))
        return *device;
    return std::nullopt;
}

std::optional<Device> NearbyDevicesService::deviceByFingerprint(const QString &fingerprint) const
{
    // An empty fingerprint identifies nobody, so it must not match an entry whose own fingerprint
    // is empty.
    if (fingerprint.isEmpty())
        return std::nullopt;
    for (const auto &[ip, device] : state().devices) {
        if (sameFingerprint(device.fingerprint, fingerprint))
            return device;
    }
    return std::nullopt;
}

bool NearbyDevicesService::applyRegistration(const Device &device)
{
    // The presence is refreshed before the entries are compared: an unchanged device has still
    // just answered, so its failures go back to zero and its pending check is settled.
    const TimePoint now = m_clock.now();
    m_lastSeenByIp.insert(device.ip, now);
    DevicePresence &presence = m_presence[device.fingerprint];
    presence.lastSeen = now;
    presence.lastCheck = now;
    presence.failures = 0;
    dropPending(device.fingerprint);

    const OrderedMap<QString, Device> &devices = state().devices;
    std::optional<Device> existing;
    for (const auto &[ip, entry] : devices) {
        if (entry.fingerprint == device.fingerprint) {
            existing = entry;
            break;
        }
    }
    // Nothing to publish, so listeners are not woken; the false also makes registerDevice skip the
    // write-back.
    if (existing && *existing == device)
        return false;

    OrderedMap<QString, Device> next = devices;
    const QString alias = escapeForLog(device.alias);
    if (existing && existing->ip != device.ip) {
        m_lastSeenByIp.remove(existing->ip);
        next.remove(existing->ip);
        next.insert(device.ip, device);
        publishDevices(std::move(next));
        addLog(u"[TCP] Updated "_s + alias + u", "_s + existing->ip + u" => "_s + device.ip);
        return true;
    }
    next.insert(device.ip, device);
    publishDevices(std::move(next));
    addLog((existing ? u"[TCP] Updated "_s : u"[TCP] Discovered "_s) + alias + u", "_s + device.ip);
    return true;
}

void NearbyDevicesService::registerDevice(Device device)
{
    // The paired store is touched only when an entry changed, so repeated identical answers cost
    // no write.
    if (applyRegistration(device))
        writeBackPaired(device);
}

void NearbyDevicesService::writeBackPaired(const Device &device)
{
    // Not waited for: the store saves in the background.
    runDetached(
        updatePairedAddress(device.fingerprint, device.alias, device.ip, device.port), m_logger);
}

QCoro::Task<> NearbyDevicesService::updatePairedAddress(
    QString fingerprint, QString alias, QString ip, int port)
{
    PairedDevicesAccess *paired = m_paired;
    if (!paired)
        co_return;
    // Failures end here as a warning, which lets probeAddress and sendHello await this without a
    // try of their own, and lets their probe result stand even when the store fails.
    try {
        co_await paired->updateAddress(fingerprint, alias, ip, port);
    } catch (const std::exception &e) {
        m_logger.warning(
            u"Failed to update the address of a paired device"_s, QString::fromUtf8(e.what()));
    } catch (...) {
        m_logger.warning(u"Failed to update the address of a paired device"_s);
    }
}

bool NearbyDevicesService::removeDevice(
    const QString &ip, const std::optional<QString> &fingerprint)
{
    const std::optional<Device> entry = deviceAt(ip);
    if (!entry)
        return false;
    // An exit announcement names the device that leaves. If another device holds the address by
    // now, its entry must stay.
    if (fingerprint && !sameFingerprint(*fingerprint, entry->fingerprint)) {
        addLog(u"[UDP] Ignored exit announcement from "_s + ip + u" with mismatched fingerprint"_s);
        return false;
    }
    m_lastSeenByIp.remove(ip);
    OrderedMap<QString, Device> next = state().devices;
    next.remove(ip);
    publishDevices(std::move(next));
    // entry is a copy, so its fingerprint can still be used after the publish has replaced the
    // list.
    dropPending(entry->fingerprint);
    m_presence.remove(entry->fingerprint);
    return true;
}

// A failed check removes what it checked; an entry that another device took over at that
// address meanwhile has just answered, so it stays.
bool NearbyDevicesService::removeIfStillAt(const Device &device)
{
    const std::optional<Device> entry = deviceAt(device.ip);
    if (!entry || !sameFingerprint(entry->fingerprint, device.fingerprint))
        return false;
    return removeDevice(device.ip);
}

void NearbyDevicesService::clearDevices()
{
    // The side tables are emptied along with the list; without pending checks the retry timer has
    // nothing left to do.
    m_lastSeenByIp.clear();
    m_presence.clear();
    m_pendingChecks.clear();
    m_retryTimer.reset();
    publishDevices({});
}

void NearbyDevicesService::dropPending(const QString &fingerprint)
{
    // The retry timer serves all pending checks together, so it stops only when the last one goes.
    // Dropping a fingerprint that was not pending leaves it alone.
    if (m_pendingChecks.remove(fingerprint) && m_pendingChecks.isEmpty())
        m_retryTimer.reset();
}

bool NearbyDevicesService::isAllowedPeerTarget(const QString &ip) const
{
    if (!NetworkStateService::isLocalNetworkIpv4(ip))
        return false;
    // Our own addresses are local too, so they need this separate test.
    return !m_environment.ownAddresses().contains(ip);
}

// --- probes --------------------------------------------------------------------------

QCoro::Task<std::optional<Device>> NearbyDevicesService::probeAddress(
    QString ip, int port, std::optional<QString> expectedFingerprint)
{
    if (!isDiscoverable())
        co_return std::nullopt;
    m_logger.fine(u"Requesting "_s + ip);
    QPointer<NearbyDevicesService> self(this);
    std::optional<Device> device;
    try {
        device = co_await m_client.fetchInfo(ip, port, expectedFingerprint);
    } catch (...) {
        // A failed request and a missing answer look the same to the caller: no device.
        device.reset();
    }
    if (!self)
        co_return std::nullopt;
    // This runs for every answer, also from a device that is not listed, because registering is
    // left to the caller.
    if (device)
        co_await updatePairedAddress(device->fingerprint, device->alias, device->ip, device->port);
    co_return device;
}

QCoro::Task<bool> NearbyDevicesService::recheckDevice(Device device)
{
    QPointer<NearbyDevicesService> self(this);
    const std::optional<Device> answer
        = co_await probeAddress(device.ip, device.port, device.fingerprint);
    if (!self)
        co_return false;
    if (!answer) {
        removeDevice(device.ip);
        co_return false;
    }
    // Registers the answer, not the device passed in, so a changed alias or port is picked up.
    registerDevice(*answer);
    co_return true;
}

QCoro::Task<std::optional<Device>> NearbyDevicesService::helloProbe(
    QString ip, int port, std::optional<QString> expectedFingerprint)
{
    // The checks run from cheap to costly: discoverability, the address, a probe already running,
    // a recent result, and only then the gate and the network.
    if (!isDiscoverable())
        co_return std::nullopt;
    // The address came from a datagram or a DNS-SD record, which anyone on the network can
    // send: never let it point our requests at ourselves or beyond the local network.
    if (!isAllowedPeerTarget(ip)) {
        addLog(u"[TCP] Refused to contact "_s + escapeForLog(ip)
            + u": not a private or link-local address of another device"_s);
        co_return std::nullopt;
    }
    QPointer<NearbyDevicesService> self(this);
    const QString key = helloKey(ip, port);

    // Another caller is already probing this target, so wait for it instead of sending a second
    // HELLO. Its outcome is read from the registry and tested against this caller's own
    // fingerprint, which may differ from the one the running probe expected.
    if (const auto running = m_helloInFlight.value(key)) {
        co_await MdnsCompletion::wait(running);
        if (!self)
            co_return std::nullopt;
        co_return acceptCachedDevice(deviceAt(ip), expectedFingerprint);
    }

    // A recent HELLO is reused only while an entry exists with the same port. The list holds one
    // entry per address, so it may describe a device on another port.
    const std::optional<Device> cached = deviceAt(ip);
    const auto startedAt = m_helloStartedAt.constFind(key);
    if (cached && cached->port == port && startedAt != m_helloStartedAt.constEnd()
        && m_clock.now() - *startedAt < kHelloReuse)
        co_return acceptCachedDevice(cached, expectedFingerprint);

    auto flight = std::make_shared<MdnsCompletion>();
    // Recorded before the first wait, so that a second call for this target finds the flight and
    // joins it.
    m_helloInFlight.insert(key, flight);
    std::optional<Device> device;
    // Announcements choose whom this device dials: the gate bounds how many and how often.
    const bool admitted = co_await m_helloGate->acquire(ip);
    if (self && admitted) {
        // The time is taken after the gate, so time spent queued does not use up the reuse period.
        m_helloStartedAt.insert(key, m_clock.now());
        device = co_await sendHello(ip, port, expectedFingerprint);
        // Every granted turn must be released, or the gate would keep the address busy and refuse
        // it from then on. sendHello turns a failed request into an empty result, so a failure
        // gets here too. If the service is gone, so is its gate.
        if (self)
            m_helloGate->release(ip, device.has_value());
    } else if (self) {
        // The gate refused, so an entry already listed at the address serves as the answer if its
        // fingerprint fits.
        device = acceptCachedDevice(deviceAt(ip), expectedFingerprint);
    }
    // Removes the record only if it is still this flight's own.
    if (self && m_helloInFlight.value(key) == flight)
        m_helloInFlight.remove(key);
    // Finishes even when the service is gone, or the callers waiting on this flight would stay
    // suspended. It comes after the removal, so a woken caller does not find a finished flight in
    // the table.
    flight->finish();
    co_return self ? device : std::nullopt;
}

QCoro::Task<std::optional<Device>> NearbyDevicesService::sendHello(
    QString ip, int port, std::optional<QString> expectedFingerprint)
{
    m_logger.fine(u"Sending /HELLO to "_s + ip);
    QPointer<NearbyDevicesService> self(this);
    std::optional<Device> device;
    try {
        device = co_await m_client.hello(ip, port, expectedFingerprint);
    } catch (...) {
        device.reset();
    }
    // Discovery may have been switched off while the request ran; a late answer must not list a
    // device then.
    if (!self || !device || !isDiscoverable())
        co_return std::nullopt;
    // Uses applyRegistration instead of registerDevice because the write-back is awaited here, and
    // done even when the entry did not change.
    applyRegistration(*device);
    co_await updatePairedAddress(device->fingerprint, device->alias, device->ip, device->port);
    co_return device;
}

std::optional<Device> NearbyDevicesService::acceptCachedDevice(
    const std::optional<Device> &device, const std::optional<QString> &expectedFingerprint)
{
    // Without an expected fingerprint any entry will do. A missing device is passed back as it is,
    // so the log line below can rely on having one.
    if (!device || !expectedFingerprint
        || sameFingerprint(device->fingerprint, *expectedFingerprint))
        return device;
    addLog(u"[TCP] Ignored cached device fingerprint mismatch from "_s + device->ip
        + u": expected "_s + escapeForLog(*expectedFingerprint) + u", got "_s
        + device->fingerprint);
    return std::nullopt;
}

// --- sightings -----------------------------------------------------------------------

bool NearbyDevicesService::removeAnnouncedDevice(const QString &ip, const QString &fingerprint)
{
    return removeDevice(ip, fingerprint);
}

void NearbyDevicesService::markAnnounced(const QString &fingerprint)
{
    markPresence(fingerprint, PresenceSource::udp);
}

void NearbyDevicesService::markMdnsPresence(const QString &fingerprint)
{
    markPresence(fingerprint, PresenceSource::mdns);
}

QCoro::Task<> NearbyDevicesService::confirmAnnounced(QString ip, int port, QString fingerprint)
{
    // The result is not needed: a device that answered is already registered.
    co_await helloProbe(ip, port, fingerprint);
}

void NearbyDevicesService::markPresence(const QString &fingerprint, PresenceSource source)
{
    if (fingerprint.isEmpty())
        return;
    const TimePoint now = m_clock.now();
    // Pruning walks the whole table, so a flood of announcements triggers it at most once per
    // spacing. It runs before the record below is looked up, so that erasing cannot invalidate the
    // reference.
    if (!m_lastPresencePruneAt || now - *m_lastPresencePruneAt >= kPresencePruneSpacing) {
        m_lastPresencePruneAt = now;
        prunePresence(now);
    }
    // Creates a record for a fingerprint seen for the first time, even when no such device is
    // listed.
    DevicePresence &presence = m_presence[fingerprint];
    (source == PresenceSource::udp ? presence.lastUdp : presence.lastMdns) = now;
}

void NearbyDevicesService::prunePresence(TimePoint now)
{
    QSet<QString> listed;
    for (const auto &[ip, device] : state().devices)
        listed.insert(device.fingerprint);
    for (auto it = m_presence.begin(); it != m_presence.end();) {
        // Records of listed devices stay whatever their age; others last only as long as their
        // latest announcement counts as recent.
        if (!listed.contains(it.key()) && olderThan(it->lastAnnounced(), now, kAnnouncedRecently))
            it = m_presence.erase(it);
        else
            ++it;
    }
}

void NearbyDevicesService::onMdnsLost(const QString &fingerprint, const QString &ip, int port)
{
    std::optional<Device> device = deviceByFingerprint(fingerprint);
    if (!device) {
        // The lost record may carry a fingerprint that matches no entry, or none at all, so fall
        // back to address and port.
        for (const auto &[entryIp, entry] : state().devices) {
            if (entry.ip == ip && entry.port == port) {
                device = entry;
                break;
            }
        }
    }
    const QString fp = device ? device->fingerprint : fingerprint;
    if (fp.isEmpty())
        return;
    // Only the mDNS sighting is withdrawn; a recent UDP announcement still counts. find is used so
    // that a loss does not create a record.
    if (auto it = m_presence.find(fp); it != m_presence.end())
        it->lastMdns.reset();
    if (!device)
        return;
    // A lost record does not prove that the device is gone, so it is queued for a check instead of
    // being removed.
    m_pendingChecks.insert(device->fingerprint);
    runHeartbeats();
}

std::optional<DevicePresence> NearbyDevicesService::presenceOf(const QString &fingerprint) const
{
    const auto it = m_presence.constFind(fingerprint);
    if (it == m_presence.constEnd())
        return std::nullopt;
    return *it;
}

// --- freshness -----------------------------------------------------------------------

QSet<QString> NearbyDevicesService::busyFingerprints() const
{
    return m_environment.busyFingerprints();
}

bool NearbyDevicesService::isBusy(const QSet<QString> &busy, const Device &device) const
{
    // The busy set is looked up by fingerprintKey, so a raw fingerprint must be converted first.
    return busy.contains(fingerprintKey(device.fingerprint));
}

QList<Device> NearbyDevicesService::candidates(const QSet<QString> &busy) const
{
    QList<Device> out;
    for (const auto &[ip, device] : state().devices) {
        if (!isBusy(busy, device))
            out.append(device);
    }
    return out;
}

std::optional<Clock::TimePoint> NearbyDevicesService::lastSeenOf(
    const Device &device, TimePoint now) const
{
    std::optional<TimePoint> seen;
    const auto presence = m_presence.constFind(device.fingerprint);
    // The time kept for the address wins over the one kept for the fingerprint, which serves only
    // when the address has none.
    if (const auto byIp = m_lastSeenByIp.constFind(device.ip); byIp != m_lastSeenByIp.constEnd())
        seen = *byIp;
    else if (presence != m_presence.constEnd())
        seen = presence->lastSeen;
    // A recent announcement can only move the time forward. With an answer at second 100 and an
    // announcement at 130 the result is 130; with the answer at 140 it stays 140.
    if (presence != m_presence.constEnd() && presence->isAnnouncedRecently(now)) {
        const TimePoint announced = *presence->lastAnnounced();
        seen = seen ? std::max(*seen, announced) : announced;
    }
    return seen;
}

bool NearbyDevicesService::isHeartbeatDue(const Device &device, TimePoint now) const
{
    const auto presence = m_presence.constFind(device.fingerprint);
    if (presence == m_presence.constEnd())
        return true;
    // A device unseen for too long is due at once, without regard to the spacing since its last
    // check.
    if (olderThan(lastSeenOf(device, now), now, kStaleAfter))
        return true;
    if (!presence->lastCheck)
        return true;
    const auto spacing
        = presence->isAnnouncedRecently(now) ? kAnnouncedCheckSpacing : kCheckSpacing;
    return now - *presence->lastCheck >= spacing;
}

void NearbyDevicesService::pruneStale()
{
    const TimePoint now = m_clock.now();
    prunePresence(now);
    if (state().devices.isEmpty())
        return;
    const QSet<QString> busy = busyFingerprints();
    QList<Device> stale;
    for (const auto &[ip, device] : state().devices) {
        // A busy device is kept however long it has been unseen.
        if (!isBusy(busy, device) && olderThan(lastSeenOf(device, now), now, kStaleAfter))
            stale.append(device);
    }
    if (stale.isEmpty())
        return;
    // All stale entries leave in one publish, so listeners are told once and not once per device.
    OrderedMap<QString, Device> next = state().devices;
    for (const Device &device : std::as_const(stale)) {
        m_lastSeenByIp.remove(device.ip);
        m_presence.remove(device.fingerprint);
        dropPending(device.fingerprint);
        next.remove(device.ip);
    }
    publishDevices(std::move(next));
}

// --- heartbeats ----------------------------------------------------------------------

void NearbyDevicesService::scheduleHeartbeatTick()
{
    m_heartbeatTimer = m_clock.schedule(kHeartbeatInterval, [this] {
        // The next tick is set before the pass starts, so the interval does not stretch with the
        // length of a pass.
        scheduleHeartbeatTick();
        runHeartbeats();
    });
}

void NearbyDevicesService::runHeartbeats()
{
    // Only one pass runs at a time. A request during a pass becomes a retry if a check is pending;
    // otherwise the next tick covers it.
    if (m_heartbeatInFlight) {
        scheduleRetry();
        return;
    }
    auto pass = std::make_shared<MdnsCompletion>();
    // Set before the coroutine is started, because a pass with nothing to do can end at once and
    // clear it. Set afterwards, it would stay and block every later pass.
    m_heartbeatInFlight = pass;
    runDetached(runHeartbeatPass(pass), m_logger);
}

QCoro::Task<> NearbyDevicesService::runHeartbeatPass(std::shared_ptr<MdnsCompletion> pass)
{
    QPointer<NearbyDevicesService> self(this);
    try {
        co_await heartbeatPass();
    } catch (const std::exception &e) {
        if (self)
            m_logger.warning(u"Heartbeat pass failed"_s, QString::fromUtf8(e.what()));
    } catch (...) {
    }
    if (self) {
        if (m_heartbeatInFlight == pass)
            m_heartbeatInFlight.reset();
    }
    pass->finish();
    // Checks that failed or did not fit into this pass are still pending, so the retry is armed
    // here. self is tested again because finish can run waiting code.
    if (self)
        scheduleRetry();
}

void NearbyDevicesService::scheduleRetry()
{
    if (m_retryTimer)
        return;
    const QSet<QString> busy = busyFingerprints();
    bool waiting = false;
    for (const auto &[ip, device] : state().devices) {
        // A pending device that is busy or no longer listed does not arm the timer, since a pass
        // could not check it.
        if (m_pendingChecks.contains(device.fingerprint) && !isBusy(busy, device)) {
            waiting = true;
            break;
        }
    }
    if (!waiting)
        return;
    m_retryTimer = m_clock.schedule(kHeartbeatRetryDelay, [this] {
        // Cleared first, or scheduleRetry would take the timer for a running one and never arm
        // another.
        m_retryTimer.reset();
        runHeartbeats();
    });
}

QCoro::Task<> NearbyDevicesService::heartbeatPass()
{
    // Scans and refreshes do their own probing, so a pass stays out of their way; the next tick
    // tries again.
    if (!isDiscoverable() || state().scanningNow || m_refreshInFlight
        || !m_environment.isServerRunning())
        co_return;
    pruneStale();
    if (state().devices.isEmpty())
        co_return;

    const TimePoint now = m_clock.now();
    const QList<Device> all = candidates(busyFingerprints());
    // Pending checks take their places first and due devices fill the rest. Were the limit 10 with
    // 4 pending, at most 6 due devices would join.
    QList<Device> queued;
    for (const Device &device : all) {
        if (queued.size() >= kHeartbeatLimit)
            break;
        if (m_pendingChecks.contains(device.fingerprint))
            queued.append(device);
    }
    QList<Device> due;
    for (const Device &device : all) {
        if (queued.size() + due.size() >= kHeartbeatLimit)
            break;
        // A pending device can be due as well; without this test it would be checked twice.
        if (!queued.contains(device) && isHeartbeatDue(device, now))
            due.append(device);
    }
    const QList<Device> checks = queued + due;
    if (checks.isEmpty())
        co_return;

    std::vector<TaskPool<CheckResult>::TaskFn> tasks;
    tasks.reserve(checks.size());
    for (const Device &device : std::as_const(checks)) {
        tasks.push_back([this, device, now] {
            // Stamps the pass's shared start time, so the spacing to the next check counts from
            // there, whatever the answer.
            m_presence[device.fingerprint].lastCheck = now;
            return checkKnownDevice(device);
        });
    }
    QPointer<NearbyDevicesService> self(this);
    // The pool is as wide as the largest pass, so no check has to wait behind a slow device.
    TaskPool<CheckResult> pool(kHeartbeatLimit, std::move(tasks));
    while (auto result = co_await pool.next()) {
        // Results are handled as they arrive; once the service is gone or discovery is off, the
        // rest is dropped.
        if (!self || !isDiscoverable())
            break;
        onHeartbeatResult(result->device, result->answer);
    }
}

void NearbyDevicesService::onHeartbeatResult(
    const Device &device, const std::optional<Device> &answer)
{
    // Registering also resets the failure count and settles a pending check.
    if (answer) {
        registerDevice(*answer);
        return;
    }
    DevicePresence &presence = m_presence[device.fingerprint];
    presence.failures += 1;
    const int failures = presence.failures;
    const TimePoint now = m_clock.now();
    const bool stale = olderThan(lastSeenOf(device, now), now, kStaleAfter);
    // Recently announced devices have their own limit. With a limit of 3, the first two failures
    // keep the entry and the third removes it, but a stale device goes at its first failure.
    const int limit = presence.isAnnouncedRecently(now) ? kFailureLimitAnnounced : kFailureLimit;
    if (failures < limit && !stale)
        return;
    const std::optional<Device> entry = deviceAt(device.ip);
    // Another device may have taken the address during the check; its entry must not pay for this
    // failure.
    if (!entry || !sameFingerprint(entry->fingerprint, device.fingerprint))
        return;
    addLog(u"[TCP] Removed "_s + escapeForLog(device.alias) + u", "_s + device.ip + u" after "_s
        + QString::number(failures) + u" failed heartbeat checks"_s);
    removeDevice(device.ip);
}

QCoro::Task<NearbyDevicesService::CheckResult> NearbyDevicesService::checkKnownDevice(Device device)
{
    // The device travels with its answer, so that onHeartbeatResult knows which one stayed silent.
    if (!isDiscoverable())
        co_return CheckResult {device, std::nullopt};
    m_logger.fine(u"Checking "_s + device.ip);
    QPointer<NearbyDevicesService> self(this);
    std::optional<Device> answer;
    try {
        answer = co_await m_client.fetchInfo(device.ip, device.port, device.fingerprint);
    } catch (...) {
        answer.reset();
    }
    // An answer that arrives after discovery was switched off is discarded. heartbeatPass tests
    // the same condition before using a result, so this does not count as a failure.
    if (!self || !isDiscoverable())
        answer.reset();
    co_return CheckResult {device, answer};
}

} // namespace parcelo
