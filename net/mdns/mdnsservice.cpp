/*
 * Runs two independent flows over one DNS-SD backend: browsing for peers and advertising this
 * device. Browse starts and teardowns pass through enqueue(), and a found service goes from
 * resolve to verifyService() to verifyEndpoints() to acceptEndpoint(), which records the endpoint
 * and tells the registry. Coroutines may resume after the service or their browse is gone, so they
 * hold a QPointer and compare generation, session or object pointer after a wait before touching
 * members. A failed browse is torn down and retried with growing delays, while a failed
 * advertisement is only cleaned up.
 */
#include "net/mdns/mdnsservice.h"

#include "core/log/networklogservice.h"
#include "core/security/fingerprint.h"
#include "core/util/errortext.h"
#include "net/mdns/addressranking.h"
#include "net/mdns/mdnsnaming.h"

#include <QPointer>
#include <exception>

namespace parcelo {

namespace {

// Service names, TXT values and the messages of the DNS-SD layer come from the network.
QString peerText(const QString &text)
{
    return escapeForLog(text);
}

void disconnectAll(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
}

// The object may be the sender of the signal being handled: free it from the loop.
template <typename T> void retire(std::unique_ptr<T> object)
{
    // An empty pointer is accepted; advertise() relies on this once it has handed its object to
    // m_broadcast.
    if (object)
        object.release()->deleteLater();
}

} // namespace

MdnsService::MdnsService(std::unique_ptr<DnsSdBackend> backend, MdnsRegistry &registry,
    MdnsEnvironment &environment, NetworkLogService &networkLog, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_registry(registry)
    , m_environment(environment)
    , m_networkLog(networkLog)
    , m_clock(clock)
    , m_logger(QStringLiteral("Mdns"))
    , m_operations(std::make_shared<MdnsCompletion>())
{
    // The queue starts with a finished tail, so the first enqueue() has no predecessor to wait
    // for.
    m_operations->finish();
}

MdnsService::~MdnsService()
{
    m_recoveryTimer.reset();
    // Disconnected before the stop() calls, so that nothing they emit reaches handlers of an
    // object being destroyed.
    disconnectAll(m_discoveryEvents);
    disconnectAll(m_broadcastEvents);
    if (m_discovery)
        m_discovery->stop();
    if (m_broadcast)
        m_broadcast->stop();
    // Browsers and advertisements belong to the backend's connection: free them first.
    m_discovery.reset();
    m_broadcast.reset();
}

// Passes the line on unchanged, so text from peers has to go through peerText() before it is put
// into it.
void MdnsService::addLog(const QString &line)
{
    m_networkLog.addLog(line);
}

std::optional<MdnsEndpoint> MdnsService::verifiedEndpoint(const QString &serviceName) const
{
    const auto it = m_verifiedEndpoints.constFind(serviceName);
    if (it == m_verifiedEndpoints.cend())
        return std::nullopt;
    return *it;
}

// ---- guards and the serial queue ----

QCoro::Task<void> MdnsService::guarded(QString label, Step step)
{
    // The step may outlive the service. The QPointer turns null in that case, and the logger, a
    // member, is then left alone.
    QPointer<MdnsService> self(this);
    std::exception_ptr failure;
    try {
        // The step stays in this coroutine's frame until the awaited task ends. A lambda that is
        // itself a coroutine reads its captures from that closure, so it must not be destroyed
        // earlier.
        co_await step();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self)
        m_logger.warning(
            QStringLiteral("Unexpected mDNS %1 failure").arg(label), errorText(failure));
}

// The synchronous counterpart of guarded(): the step has ended when this returns, so it may
// capture locals by reference.
void MdnsService::guardedNow(const QString &label, const std::function<void()> &step)
{
    try {
        step();
    } catch (...) {
        m_logger.warning(QStringLiteral("Unexpected mDNS %1 failure").arg(label),
            errorText(std::current_exception()));
    }
}

QCoro::Task<void> MdnsService::enqueue(Step operation)
{
    QPointer<MdnsService> self(this);
    // Taking the old tail and installing the new one happens before the first suspension, so
    // operations run in call order. With A, B and C queued, B waits for A's completion and C for
    // B's.
    const std::shared_ptr<MdnsCompletion> previous = m_operations;
    const auto mine = std::make_shared<MdnsCompletion>();
    m_operations = mine;
    co_await MdnsCompletion::wait(previous);
    // guarded() swallows what the operation throws, so a failed operation still reaches finish()
    // and the queue moves on.
    if (self)
        co_await guarded(QStringLiteral("browse operation"), std::move(operation));
    // Finished also when the service is gone, so that no waiter hangs on it.
    mine->finish();
}

// ---- browsing ----

QCoro::Task<void> MdnsService::startBrowsing()
{
    cancelRecovery();
    m_recoveryRetries = 0;
    // Starting does not advance the generation, it only remembers the current one. If it is 4 here
    // and stopBrowsing() makes it 5 before the queued step runs, browse(4) returns without doing
    // anything.
    const quint64 generation = m_browseGeneration;
    Step browseStep = [this, generation] { return browse(generation); };
    co_await enqueue(std::move(browseStep));
}

QCoro::Task<void> MdnsService::stopBrowsing()
{
    // Advanced before queueing, so events of the running browse are ignored and starts still
    // waiting become void at once, although the teardown itself has to wait its turn.
    ++m_browseGeneration;
    cancelRecovery();
    m_recoveryRetries = 0;
    co_await enqueue([this]() -> QCoro::Task<void> {
        stopBrowse();
        co_return;
    });
}

void MdnsService::cancelRecovery()
{
    m_recoveryTimer.reset();
}

QCoro::Task<void> MdnsService::browse(quint64 generation)
{
    // A second start while a browser exists is a no-op, which also means that a failed browser
    // must be removed before a retry can work.
    if (generation != m_browseGeneration || m_discovery)
        co_return;
    QPointer<MdnsService> self(this);
    const QString ownFingerprint = m_environment.ownFingerprint();
    // Handlers and verifications of this browse carry this number; stopBrowse() advances it again
    // to make them stale.
    const quint64 session = ++m_discoverySession;

    std::exception_ptr failure;
    try {
        m_discovery = m_backend->createBrowser(mdnsServiceType());
        DnsSdBrowser *browser = m_discovery.get();
        co_await browser->ready();
        if (!self)
            co_return;
        // The pointer is only compared here: if the member no longer holds this browser, it must
        // not be used.
        if (m_discovery.get() != browser)
            co_return;
        // Connected before start(), so that events emitted during the call are not missed.
        m_discoveryEvents = {
            connect(browser, &DnsSdBrowser::event, this,
                [this, generation, browser, session, ownFingerprint](const DnsSdBrowseEvent &e) {
                    onBrowseEvent(generation, browser, session, ownFingerprint, e);
                }),
            connect(browser, &DnsSdBrowser::error, this,
                [this, generation, browser](
                    const DnsSdError &e) { onBrowseError(generation, browser, e); }),
        };
        browser->start();
        if (m_discovery.get() != browser)
            co_return;
        // Set only once start() has returned with the browser still in place. It makes
        // isBrowsing() true and is the base for the healthy-run check in onBrowseError().
        m_browseStartedAt = m_clock.now();
        addLog(QStringLiteral("[mDNS] Browsing ") + mdnsServiceType());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    const QString error = errorText(failure);
    m_logger.warning(QStringLiteral("Failed to start mDNS browse"), error);
    addLog(QStringLiteral("[mDNS] Browse failed: ") + peerText(error));
    // The teardown comes first: while m_discovery is set, the browse run by the recovery would
    // return at its first check.
    stopBrowse();
    scheduleBrowseRecovery(generation);
}

void MdnsService::stopBrowse()
{
    // Moved out before stop() is called, so code reached from there already sees no active
    // browser.
    std::unique_ptr<DnsSdBrowser> browser = std::move(m_discovery);
    disconnectAll(m_discoveryEvents);
    m_browseStartedAt.reset();
    // Verifications waiting for a HELLO find a different session when they resume and drop their
    // result.
    ++m_discoverySession;
    // The registry is not told of a loss for these endpoints; only a lost event does that.
    m_verifiedEndpoints.clear();
    // Running verifications keep their own completion and still finish it, so waiters are
    // released, and a new browse can verify the same key without waiting for them.
    m_verifications.clear();
    if (!browser)
        return;
    browser->stop();
    retire(std::move(browser));
    addLog(QStringLiteral("[mDNS] Stopped browsing ") + mdnsServiceType());
}

void MdnsService::scheduleBrowseRecovery(quint64 generation)
{
    // At most one recovery is pending, and none is scheduled for a browse that was stopped
    // meanwhile.
    if (generation != m_browseGeneration || m_recoveryTimer)
        return;
    // The counter stays at the limit until startBrowsing(), stopBrowsing() or the failure of a
    // long enough browse resets it.
    if (m_recoveryRetries >= kMaxBrowseRecoveries) {
        addLog(QStringLiteral("[mDNS] Browse recovery stopped after %1 retries; refresh to retry")
                   .arg(kMaxBrowseRecoveries));
        return;
    }
    // The shift doubles the delay: with the default unit of 1000 ms, retry counts 0, 1 and 2 give
    // 1000, 2000 and 4000 ms.
    const auto delay = m_recoveryUnit * (1 << m_recoveryRetries);
    ++m_recoveryRetries;
    m_recoveryTimer = m_clock.schedule(delay, [this, generation] {
        // Cleared before the browse runs: a browse that fails at once schedules the next
        // recovery, which a pending handle would block. Dropping the handle may end this
        // call's closure, so only copies are used after it.
        MdnsService *const self = this;
        const quint64 g = generation;
        self->m_recoveryTimer.reset();
        // The task handle can be dropped, because a QCoro task starts at once and runs on without
        // it.
        auto task = self->enqueue([self, g] { return self->browse(g); });
        Q_UNUSED(task);
    });
}

void MdnsService::onBrowseEvent(quint64 generation, const DnsSdBrowser *browser, quint64 session,
    const QString &ownFingerprint, const DnsSdBrowseEvent &event)
{
    // Drops events of a stopped generation or of a browser that has been replaced.
    if (generation != m_browseGeneration || m_discovery.get() != browser)
        return;
    const DnsSdService &service = event.service;
    switch (event.kind) {
    case DnsSdBrowseEventKind::ServiceFound:
        // Finding a service only asks for its resolution; the addresses arrive later as a
        // ServiceResolved event. resolveService() handles standard exceptions itself, and the
        // guard takes the others.
        guardedNow(
            QStringLiteral("resolve ") + peerText(service.name), [&] { resolveService(service); });
        break;
    case DnsSdBrowseEventKind::ServiceResolved: {
        // Service and fingerprint are captured by copy because the verification suspends and
        // outlives the event reference.
        auto task = guarded(QStringLiteral("verify ") + peerText(service.name),
            [this, service, ownFingerprint, session] {
                return verifyService(service, ownFingerprint, session);
            });
        Q_UNUSED(task);
        break;
    }
    case DnsSdBrowseEventKind::ServiceLost:
        onServiceLost(service, session);
        break;
    case DnsSdBrowseEventKind::ResolveFailed:
        addLog(QStringLiteral("[mDNS] Resolve failed for ") + peerText(service.name));
        break;
    }
}

void MdnsService::onBrowseError(
    quint64 generation, const DnsSdBrowser *browser, const DnsSdError &error)
{
    if (generation != m_browseGeneration || m_discovery.get() != browser)
        return;
    // The failed resolution of one service leaves the browse running.
    if (error.scope == DnsSdErrorScope::ServiceResolution) {
        m_logger.warning(QStringLiteral("mDNS service resolution failed"), error.message);
        addLog(QStringLiteral("[mDNS] Resolve failed: ") + peerText(error.message));
        return;
    }
    m_logger.warning(QStringLiteral("mDNS browse stream failed"), error.message);
    addLog(QStringLiteral("[mDNS] Browse failed: ") + peerText(error.message));
    // Queued rather than done here, so the teardown cannot overlap a browse still starting. The
    // check is repeated inside because a stop or an earlier error's teardown may have run first;
    // several errors from one browser thus use up a single retry.
    auto task = enqueue([this, generation, browser]() -> QCoro::Task<void> {
        if (generation != m_browseGeneration || m_discovery.get() != browser)
            co_return;
        // Must come before stopBrowse(), which clears the start time. A browse that fails after 75
        // s begins again with the shortest delay, one that fails after 10 s continues with the
        // next longer one.
        if (m_browseStartedAt && m_clock.now() - *m_browseStartedAt >= kBrowseHealthyRun)
            m_recoveryRetries = 0;
        stopBrowse();
        scheduleBrowseRecovery(generation);
    });
    Q_UNUSED(task);
}

void MdnsService::resolveService(const DnsSdService &service)
{
    if (!m_discovery)
        return;
    try {
        m_discovery->resolve(service);
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        m_logger.warning(
            QStringLiteral("Failed to resolve mDNS service ") + peerText(service.name), error);
        addLog(QStringLiteral("[mDNS] Resolve failed for %1: %2")
                   .arg(peerText(service.name), peerText(error)));
    }
}

// ---- verification ----

QCoro::Task<void> MdnsService::verifyService(
    DnsSdService service, QString ownFingerprint, quint64 session)
{
    if (session != m_discoverySession)
        co_return;
    QPointer<MdnsService> self(this);
    // An absent "fp" and an empty one stay distinct here, but both lead to verification without an
    // expected fingerprint.
    std::optional<QString> fingerprint;
    if (service.txt.contains(QStringLiteral("fp")))
        fingerprint = service.txt.value(QStringLiteral("fp"));
    if (fingerprint && *fingerprint == ownFingerprint)
        co_return; // this device's own service
    // A missing "v" reads as empty and is let through; only a non-empty version that does not
    // start with F is refused.
    const QString version = service.txt.value(QStringLiteral("v"));
    if (!version.isEmpty() && !version.startsWith(u'F'))
        co_return; // another protocol family

    // An empty "fp" identifies nothing: such services are told apart by name.
    const QString key = fingerprint && !fingerprint->isEmpty()
        ? fingerprintKey(*fingerprint)
        : QStringLiteral("name:") + service.name;
    // One verification runs per key. A second resolved event for the same key waits for the first
    // and returns without trying its own addresses or port.
    if (const auto running = m_verifications.value(key)) {
        co_await MdnsCompletion::wait(running);
        co_return;
    }
    const auto mine = std::make_shared<MdnsCompletion>();
    m_verifications.insert(key, mine);
    std::exception_ptr failure;
    try {
        co_await verifyEndpoints(std::move(service), fingerprint, session);
    } catch (...) {
        failure = std::current_exception();
    }
    // stopBrowse() may have cleared the map and a later session stored its own completion under
    // this key; that entry must stay.
    if (self && m_verifications.value(key) == mine)
        m_verifications.remove(key);
    // Finished before the rethrow, so waiters are released on failure too. The exception then
    // reaches guarded(), which logs it.
    mine->finish();
    if (failure)
        std::rethrow_exception(failure);
}

std::optional<Device> MdnsService::knownDevice(const std::optional<QString> &fingerprint) const
{
    if (!fingerprint || fingerprint->isEmpty())
        return std::nullopt;
    return m_registry.deviceByFingerprint(*fingerprint);
}

QCoro::Task<void> MdnsService::verifyEndpoints(
    DnsSdService service, std::optional<QString> fingerprint, quint64 session)
{
    if (session != m_discoverySession)
        co_return;
    QPointer<MdnsService> self(this);

    std::optional<QString> txtAddresses;
    if (service.txt.contains(QStringLiteral("ip4")))
        txtAddresses = service.txt.value(QStringLiteral("ip4"));
    std::optional<Device> known = knownDevice(fingerprint);
    // The address the registry already has is passed along for the ranking; the result is the
    // order in which the HELLOs are tried.
    const QStringList candidates = rankAddresses(txtAddresses, service.hostAddresses,
        m_environment.localIps(), known ? std::optional<QString>(known->ip) : std::nullopt);
    if (candidates.isEmpty())
        co_return;

    // A listed device counts only if both port and address match this service. One listed on port
    // 4000 while the service advertises 5000 is probed instead.
    const auto knownAtCandidate = [&](const std::optional<Device> &device) {
        return device && device->port == service.port && candidates.contains(device->ip);
    };
    if (knownAtCandidate(known)) {
        acceptEndpoint(service, *known, fingerprint, true);
        co_return;
    }

    // Without a fingerprint the HELLO expects no particular device, and the one that answers
    // supplies its own.
    const std::optional<QString> expected
        = fingerprint && !fingerprint->isEmpty() ? fingerprint : std::nullopt;
    for (const QString &candidate : candidates) {
        if (session != m_discoverySession)
            co_return;
        // Candidates are tried one after another, and the first answer ends the search.
        const std::optional<Device> device
            = co_await m_registry.helloProbe(candidate, service.port, expected);
        // The service is tested first, since the session number is its member. An answer for an
        // ended session is neither recorded nor marked as present.
        if (!self || session != m_discoverySession)
            co_return;
        if (device) {
            acceptEndpoint(service, *device, fingerprint, false);
            co_return;
        }
        // Another path (a UDP announcement, a scan) may have listed the device meanwhile.
        known = knownDevice(fingerprint);
        if (knownAtCandidate(known)) {
            acceptEndpoint(service, *known, fingerprint, true);
            co_return;
        }
    }
    // Reached only when no candidate could be confirmed. Nothing is retried from here; another
    // resolved event starts a new verification.
    addLog(QStringLiteral("[mDNS] Could not verify any endpoint for %1 in %2")
               .arg(peerText(service.name), candidates.join(u',')));
}

void MdnsService::acceptEndpoint(const DnsSdService &service, const Device &device,
    const std::optional<QString> &fingerprint, bool known)
{
    const QString name = peerText(service.name);
    // A difference is only logged, and the reported port wins: a service advertising 5000 whose
    // device reports 5001 is stored with 5001.
    if (service.port != device.port) {
        addLog(QStringLiteral("[mDNS] %1 advertised port %2, but reported %3")
                   .arg(name)
                   .arg(service.port)
                   .arg(device.port));
    }
    // The advertised fingerprint takes precedence and the device's own fills in when there is
    // none. The stored value is what onServiceLost() later hands to the registry.
    const QString endpointFingerprint
        = fingerprint && !fingerprint->isEmpty() ? *fingerprint : device.fingerprint;
    // Keyed by the raw service name, not the escaped one used for logging, because lost events are
    // looked up by the raw name. A repeated sighting replaces the entry.
    m_verifiedEndpoints.insert(
        service.name, MdnsEndpoint {device.ip, device.port, endpointFingerprint});
    addLog((known ? QStringLiteral("[mDNS] Using known endpoint %1 at %2:%3")
                  : QStringLiteral("[mDNS] Verified %1 at %2:%3"))
               .arg(name, device.ip)
               .arg(device.port));
    m_registry.markMdnsPresence(endpointFingerprint);
}

void MdnsService::onServiceLost(const DnsSdService &service, quint64 session)
{
    if (session != m_discoverySession)
        return;
    // A service that was never verified has no entry here, so its loss is not passed on to the
    // registry.
    const auto it = m_verifiedEndpoints.find(service.name);
    if (it == m_verifiedEndpoints.end())
        return;
    // Copied because erasing the entry invalidates the iterator, while the values are still needed
    // below.
    const MdnsEndpoint endpoint = *it;
    m_verifiedEndpoints.erase(it);
    addLog(QStringLiteral("[mDNS] Lost %1 at %2").arg(peerText(service.name), endpoint.ip));
    m_registry.onMdnsLost(endpoint.fingerprint, endpoint.ip, endpoint.port);
}

// ---- advertising ----

QCoro::Task<void> MdnsService::ensureAdvertised(int port)
{
    // The port matters only to the call that starts the advertisement; with one in place, a
    // different port changes nothing.
    if (m_broadcast)
        co_return;
    if (const auto running = m_advertiseInFlight) {
        // The wait ends whether the startup succeeded or failed, and the waiting caller does not
        // try again itself.
        co_await MdnsCompletion::wait(running);
        co_return;
    }
    QPointer<MdnsService> self(this);
    const auto mine = std::make_shared<MdnsCompletion>();
    m_advertiseInFlight = mine;
    Step advertiseStep = [this, port] { return advertise(port); };
    co_await guarded(QStringLiteral("advertise startup"), std::move(advertiseStep));
    // Cleared before finish(), so a resumed waiter no longer sees a startup in flight.
    if (self && m_advertiseInFlight == mine)
        m_advertiseInFlight.reset();
    mine->finish();
}

QCoro::Task<void> MdnsService::advertise(int port)
{
    QPointer<MdnsService> self(this);
    const QString name = mdnsServiceName(m_environment.deviceName());
    const TxtEntries txt = advertisedTxt(m_environment.ownFingerprint(), m_environment.localIps());

    // Outside the try block: if creation throws, there is nothing to clean up and guarded() logs
    // the failure.
    std::unique_ptr<DnsSdAdvertisement> created
        = m_backend->createAdvertisement(DnsSdServiceSpec {name, mdnsServiceType(), port, txt});
    // The raw pointer identifies the advertisement after ownership has moved from the local
    // variable to m_broadcast.
    DnsSdAdvertisement *advertisement = created.get();
    std::exception_ptr failure;
    try {
        co_await advertisement->ready();
        if (!self)
            co_return;
        // Connected before start(), so that events and errors raised during startup are handled.
        m_broadcastEvents = {
            connect(
                advertisement, &DnsSdAdvertisement::event, this, &MdnsService::onAdvertiseEvent),
            connect(
                advertisement, &DnsSdAdvertisement::error, this, &MdnsService::onAdvertiseError),
        };
        m_broadcast = std::move(created);
        co_await advertisement->start();
        if (!self || m_broadcast.get() != advertisement)
            co_return;
        addLog(QStringLiteral("[mDNS] Advertising \"%1\" on %2 port %3")
                   .arg(peerText(name), mdnsServiceType())
                   .arg(port));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    const QString error = errorText(failure);
    m_logger.warning(QStringLiteral("Failed to advertise mDNS service"), error);
    addLog(QStringLiteral("[mDNS] Advertise failed: ") + peerText(error));
    disconnectAll(m_broadcastEvents);
    // Startup can fail on either side of the ownership move. After it, m_broadcast holds the
    // object and is emptied here, so a later ensureAdvertised() can try again; before it, the
    // local pointer still does and is stopped below.
    if (m_broadcast.get() == advertisement) {
        m_broadcast->stop();
        retire(std::move(m_broadcast));
    }
    if (created)
        created->stop();
    retire(std::move(created));
}

void MdnsService::onAdvertiseEvent(const DnsSdAdvertiseEvent &event)
{
    if (event.kind == DnsSdAdvertiseEventKind::NameAlreadyExists)
        addLog(QStringLiteral("[mDNS] Advertise name already exists: ") + peerText(event.name));
}

void MdnsService::onAdvertiseError(const DnsSdError &error)
{
    m_logger.warning(QStringLiteral("mDNS advertise stream failed"), error.message);
    addLog(QStringLiteral("[mDNS] Advertise failed: ") + peerText(error.message));
    // The advertisement is taken down and not restarted from here; that needs another
    // ensureAdvertised() call. During startup the cleanup first waits for the startup to end.
    auto task = guarded(QStringLiteral("advertise cleanup"), [this] { return stopAdvertising(); });
    Q_UNUSED(task);
}

QCoro::Task<void> MdnsService::stopAdvertising()
{
    QPointer<MdnsService> self(this);
    // Waiting lets a startup in progress finish, so that the advertisement it creates is stopped
    // below instead of surviving this call.
    if (const auto running = m_advertiseInFlight) {
        co_await MdnsCompletion::wait(running);
        if (!self)
            co_return;
    }
    // Of two overlapping stops, the first takes the object and the other finds an empty pointer
    // and returns.
    std::unique_ptr<DnsSdAdvertisement> advertisement = std::move(m_broadcast);
    disconnectAll(m_broadcastEvents);
    m_advertiseInFlight.reset();
    if (!advertisement)
        co_return;
    // Read while the object is still owned here, because retire() gives it away before the log
    // line is written.
    const QString name = advertisement->serviceName();
    advertisement->stop();
    retire(std::move(advertisement));
    addLog(QStringLiteral("[mDNS] Stopped advertising \"%1\"").arg(peerText(name)));
}

} // namespace parcelo
