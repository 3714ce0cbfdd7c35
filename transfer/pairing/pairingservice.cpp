/*
 * Carries a pairing from request to stored favorite on either end. The outgoing path builds a
 * candidate, posts its id and stores the candidate only after a 200 answer that names the expected
 * fingerprint. The incoming path vets the request, puts a response channel into the server
 * context's state, shows the page and polls the channel until it closes or time runs out. approve
 * and answerPairingRequest find that same channel through the context, so the context state is the
 * only link between the page and the waiting request.
 */
#include "transfer/pairing/pairingservice.h"

#include "core/json/jsondecodeerror.h"
#include "core/log/networklogservice.h"
#include "core/records/apiroute.h"
#include "core/records/pairdto.h"
#include "core/records/registerdto.h"
#include "core/security/fingerprint.h"
#include "core/util/ids.h"
#include "net/http/requesterrordescription.h"
#include "net/server/pairresponsechannel.h"
#include "net/server/ratelimiter.h"
#include "net/server/requesthelpers.h"
#include "net/server/servercontext.h"
#include "net/server/serverlimits.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/pairing/pairingui.h"

#include <QPointer>
#include <coroutine>
#include <exception>

namespace parcelo {

namespace {

// With the default timeout of 300 s this makes at most about 6000 looks at the channel.
constexpr std::chrono::milliseconds kPairAnswerPoll {50};

HttpResponse refuse(int status, const QString &message)
{
    return jsonResponse(status, std::nullopt, message);
}

// A name the user gave wins over the device's own: alias "PC-1" with editedAlias "Desk" gives
// "Desk".
QString displayName(const FavoriteDevice &device)
{
    return device.editedAlias.value_or(device.alias);
}

// Resumes the awaiting coroutine on the body's next change, from the event loop, through a
// single-shot connection: nothing of ours stays connected once it has fired.
struct BodyChange
{
    // Not owned: the awaiting coroutine has to keep the request, and with it the body, alive until
    // it resumes.
    RequestBody *body;
    // Suspends even if the body is already complete, when no further change need come, so callers
    // must test the body's state first.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        // Queued delivery keeps the coroutine from running inside the body's own emission.
        QObject::connect(
            body, &RequestBody::changed, body, [waiting] { waiting.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept { }
};

// Waits until a small body has arrived whole (or failed), so that reading it never waits.
QCoro::Task<> awaitWholeSmallBody(HttpRequestPtr request)
{
    RequestBody *body = request->body.get();
    // A declared length over the limit is not waited for; the caller's read decides what becomes
    // of it. A missing length counts as 0, so such a body is waited for.
    if (!body || body->declaredLength().value_or(0) > quint64(kMaxSmallBody))
        co_return;
    // A change may bring only part of the body, so the state is tested again after each one.
    // Nothing is awaited between the test and the suspension.
    while (!body->isComplete() && !body->hasFailed() && !body->isCanceled()) {
        BodyChange change {body};
        co_await change;
    }
}

} // namespace

// m_clock is initialised from m_deps, not from the moved-from parameter, so m_deps must stay
// declared before m_clock.
PairingService::PairingService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_clock(m_deps.clock ? *m_deps.clock : Clock::system())
    , m_logger(QStringLiteral("Pairing"))
{
}

void PairingService::addNetworkLog(const QString &line) const
{
    if (m_deps.networkLog)
        m_deps.networkLog->addLog(line);
}

// count and detail serve only some kinds: pairingFailedStatus carries the HTTP status in count,
// and the error kinds carry the description in detail.
void PairingService::notify(
    TransferNoticeKind kind, const QString &device, int count, const QString &detail)
{
    if (m_deps.ui && m_deps.ui->isViewPresent())
        m_deps.ui->showNotice(TransferNotice {kind, device, count, detail});
}

// Combines the address the device has now with what the user already decided about it, matched by
// fingerprint. The id is new on each call, even for a known device, and is what the peer will
// quote as pairId.
FavoriteDevice PairingService::candidateFor(const Device &device) const
{
    std::optional<FavoriteDevice> existing;
    if (m_deps.favorites)
        existing = m_deps.favorites->findByFingerprint(device.fingerprint);
    FavoriteDevice candidate;
    candidate.id = newTimeBasedId();
    candidate.fingerprint = device.fingerprint;
    candidate.ip = device.ip;
    candidate.port = device.port;
    candidate.deviceType = device.deviceType;
    candidate.deviceModel = device.deviceModel;
    // A known device keeps its stored alias: stored "Laptop" stays although the device now
    // announces "Laptop-2". handlePair differs and takes the announced alias.
    candidate.alias = existing ? existing->alias : device.alias;
    // The candidate is later stored as a whole record, so without these copies pairing again would
    // reset the user's name and permissions for the device.
    if (existing) {
        candidate.editedAlias = existing->editedAlias;
        candidate.allowUpload = existing->allowUpload;
        candidate.allowOverwrite = existing->allowOverwrite;
        candidate.hideDevice = existing->hideDevice;
    }
    return candidate;
}

// Turns a failure of doRequestPairing, such as a store that throws, into a log line. Device is
// taken by value, so the caller's copy may go while the request runs.
QCoro::Task<> PairingService::requestPairing(Device device, bool confirm)
{
    try {
        co_await doRequestPairing(std::move(device), confirm);
    } catch (const std::exception &e) {
        // The requester reports to its user only; nothing reaches the caller.
        m_logger.warning(QStringLiteral("Pairing request failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> PairingService::doRequestPairing(Device device, bool confirm)
{
    // The service may be destroyed during any await below, so each one is followed by a test of
    // self before a member is touched again.
    QPointer<PairingService> self(this);
    // Without a mounted view nobody can be asked, and the request goes out as if confirm were
    // false.
    if (confirm && m_deps.ui && m_deps.ui->isViewPresent()) {
        const bool confirmed = co_await m_deps.ui->confirmPairingRequest(device.alias);
        if (!self || !confirmed)
            co_return;
    }

    // Built after the user's answer, so a favorite edited while the question was open is still
    // taken into account.
    const FavoriteDevice candidate = candidateFor(device);
    const QString name = displayName(candidate);
    const Device own = m_deps.ownDevice ? m_deps.ownDevice() : Device {};
    const RegisterDto info = ownRegisterDto(
        own.alias, own.port, own.fingerprint, DeviceInfo {own.deviceType, own.deviceModel});
    const PairDto body {info, candidate.id};

    if (m_deps.pinPeer)
        m_deps.pinPeer(device);
    PeerHttpRequest request;
    request.method = PeerHttpMethod::Post;
    request.url = url(ApiRoute::pair, device.ip, device.port);
    request.jsonBody = body.toJson();
    request.expectedFingerprint = device.fingerprint;
    request.cancelToken = std::make_shared<PeerCancelToken>();

    // The alias is the other device's text and is escaped for the log; the notices show the plain
    // name instead.
    const QString alias = escapeForLog(device.alias);
    addNetworkLog(
        QStringLiteral("[TCP] Sending /PAIR to ") + alias + QStringLiteral(", ") + device.ip);
    notify(TransferNoticeKind::pairingRequestSent, name);

    const PeerHttpResult result = co_await m_deps.waitRequest(std::move(request));
    if (!self)
        co_return;

    if (!result.ok()) {
        const QString description = describeRequestError(result);
        addNetworkLog(QStringLiteral("[TCP] Error while pairing with ") + alias
            + QStringLiteral(": ") + escapeControlsForLog(escapeForLog(description)));
        // The statuses mirror handlePair's refusals: 403 for a decline, 409 while another device's
        // request waits, 429 while this device's own earlier request waits. Without a status the
        // value is -1, which matches none of them.
        const int status = result.status.value_or(-1);
        if (result.hasAnswer() && status == 403) {
            notify(TransferNoticeKind::pairingDeclined, name);
        } else if (result.hasAnswer() && status == 409) {
            notify(TransferNoticeKind::busy, name);
        } else if (result.hasAnswer() && status == 429) {
            notify(TransferNoticeKind::pairingWaiting, name);
        } else if (result.hasAnswer()) {
            notify(TransferNoticeKind::deviceError, name, 0, description);
        } else if (result.isConnectionError()) {
            // A connection error alone does not tell whether the device has left. Only a
            // successful recheck makes it a request error; without the hook the device is reported
            // as offline.
            const bool stillThere
                = m_deps.recheckDevice ? co_await m_deps.recheckDevice(device) : false;
            if (!self)
                co_return;
            if (stillThere)
                notify(TransferNoticeKind::requestError, name, 0, description);
            else
                notify(TransferNoticeKind::offline, name);
        } else {
            notify(TransferNoticeKind::requestError, name, 0, description);
        }
        co_return;
    }

    const int status = result.status.value_or(-1);
    addNetworkLog(QStringLiteral("[TCP] Pairing response from ") + alias + QStringLiteral(": ")
        + QString::number(status));
    // Only 200 means approval; another status that passed the test above is reported by number and
    // nothing is stored.
    if (status != 200) {
        notify(TransferNoticeKind::pairingFailedStatus, name, status);
        co_return;
    }

    std::optional<PairDto> answer;
    // A body that cannot be parsed leaves answer empty and is reported as an invalid response
    // below.
    try {
        answer = PairDto::fromJson(result.body);
    } catch (const std::exception &) {
    }
    if (!answer) {
        notify(TransferNoticeKind::pairingInvalidResponse, name);
        co_return;
    }
    // The TLS pin already binds the connection; the body must name the same certificate.
    if (!sameFingerprint(answer->info.fingerprint, device.fingerprint)) {
        addNetworkLog(QStringLiteral("[TCP] Pairing fingerprint mismatch from ") + alias
            + QStringLiteral(": expected ") + device.fingerprint + QStringLiteral(", got ")
            + escapeForLog(answer->info.fingerprint));
        notify(TransferNoticeKind::pairingInvalidResponse, name);
        co_return;
    }

    // If this side sent id A and the peer answered with id B, the record here has id A and pairId
    // B, while the peer's has id B and pairId A.
    FavoriteDevice stored = candidate;
    stored.pairId = answer->pairId;
    co_await m_deps.favorites->addOrReplace(stored);
    if (!self)
        co_return;
    // Comes after the store, so a failed store never shows as paired.
    notify(TransferNoticeKind::paired, name);
}

QCoro::Task<HttpResponse> PairingService::handlePair(HttpRequestPtr request, ServerRouteInfo server)
{
    const QString ip = remoteIp(*request);
    // Asked before the body is read, so malformed requests pass through the limiter too.
    if (m_deps.context && !m_deps.context->pairLimiter().tryAcquire(ip))
        co_return refuse(429, QStringLiteral("Too many requests"));
    if (m_deps.isDiscoverable && !m_deps.isDiscoverable())
        co_return refuse(404, QStringLiteral("Not available"));

    co_await awaitWholeSmallBody(request);
    const std::optional<QString> text = co_await readSmallBody(request);
    if (!text)
        co_return refuse(413, QStringLiteral("Request body too large"));

    std::optional<PairDto> dto;
    // Invalid JSON, JSON that is no object and missing fields all leave dto empty and end in the
    // same 400.
    try {
        const Json json = decodeJsonBody(*text);
        if (json.is_object())
            dto = PairDto::fromJson(json);
    } catch (const std::exception &) {
    }
    if (!dto)
        co_return refuse(400, QStringLiteral("Request body malformed"));

    // A requester may only pair under the certificate it connected with: otherwise anyone
    // could pair in another device's name and later send as that device.
    if (!request->peerCertificateFingerprint
        || !sameFingerprint(*request->peerCertificateFingerprint, dto->info.fingerprint))
        co_return refuse(403, QStringLiteral("Certificate does not match fingerprint"));

    const std::optional<ServerState> current
        = m_deps.context ? m_deps.context->readState() : std::nullopt;
    if (current && current->pairResponseHandler) {
        // The status tells the requester whose request is in the way: 429 shows there as waiting,
        // 409 as busy.
        const bool sameRequester = current->pairFingerprint == dto->info.fingerprint;
        co_return refuse(sameRequester ? 429 : 409, QStringLiteral("Blocked by another session"));
    }
    if (!dto->info.version.startsWith(u'F'))
        co_return refuse(405, QStringLiteral("Not allowed"));

    const SettingsState settings = m_deps.settings ? m_deps.settings() : SettingsState {};
    std::optional<FavoriteDevice> known;
    if (m_deps.favorites)
        known = m_deps.favorites->findByFingerprint(dto->info.fingerprint);
    // A favorite without a pairId does not count as paired. The refusal equals the one for an
    // undiscoverable device, so the requester cannot tell the two apart.
    if (settings.blockUnpaired && !(known && known->pairId))
        co_return refuse(404, QStringLiteral("Not available"));

    const QString alias = escapeForLog(dto->info.alias);
    addNetworkLog(QStringLiteral("[TCP] Received /PAIR from ") + alias + QStringLiteral(", ") + ip);

    // The pending check above and this store run without an await between them, so two
    // requests can never both wait.
    auto channel = std::make_shared<PairResponseChannel>();
    const QString fingerprint = dto->info.fingerprint;
    if (m_deps.context) {
        // From here until clearPendingRequest, hasPendingRequest is true and the page's answer can
        // find the channel. An absent state is left absent.
        m_deps.context->updateState(
            [&](const std::optional<ServerState> &state) -> std::optional<ServerState> {
                if (!state)
                    return state;
                ServerState next = *state;
                next.pairFingerprint = fingerprint;
                next.pairResponseHandler = channel;
                return next;
            });
    }

    QPointer<PairingService> self(this);
    FavoriteDevice candidate;
    candidate.id = newTimeBasedId();
    candidate.fingerprint = fingerprint;
    // The address is the one the connection came from, not a claim in the body.
    candidate.ip = ip;
    // A requester that names no port is assumed to listen on the same port as this server.
    candidate.port = dto->info.port.value_or(server.port);
    candidate.alias = dto->info.alias;
    candidate.deviceType = dto->info.deviceType.value_or(DeviceType::unknown);
    candidate.deviceModel = dto->info.deviceModel;
    candidate.pairId = dto->pairId;
    if (known) {
        candidate.editedAlias = known->editedAlias;
        candidate.allowUpload = known->allowUpload;
        candidate.allowOverwrite = known->allowOverwrite;
        candidate.hideDevice = known->hideDevice;
    }

    // Empty means that nobody answered, which is treated like a decline below.
    std::optional<bool> answer;
    try {
        if (m_deps.ui) {
            m_deps.ui->bringWindowForward();
            if (m_deps.ui->isViewPresent())
                co_await m_deps.ui->showPairingRequestPage(candidate);
        }
        // The page has closed (or none was shown): its answer, or a late one, counts.
        // Polled rather than awaited on the channel's signal: the channel is closed from
        // inside emissions (a page's answer, the server stopping) and this frame owns it.
        // A person answers; 50 ms is far below notice.
        Clock &clock = m_clock;
        // Time counts from the closing of the page, so however long the page stays open, the full
        // timeout still follows. A channel the page has already closed ends the loop at once.
        const Clock::TimePoint asked = clock.now();
        while (!channel->isClosed() && clock.now() - asked < m_deps.answerTimeout)
            co_await clock.sleep(kPairAnswerPoll);
        answer = channel->result();
    } catch (...) {
        // The waiting state is cleared before the failure reaches the server.
        if (self)
            clearPendingRequest(channel);
        throw;
    }
    // With the service gone its members cannot be used, so the request is declined without a log
    // line.
    if (!self)
        co_return refuse(403, QStringLiteral("Pairing request declined"));
    // Runs before either answer is returned, so the next pairing request is not refused as
    // blocked.
    clearPendingRequest(channel);

    if (!answer.value_or(false)) {
        addNetworkLog(
            QStringLiteral("[TCP] Declined pairing with ") + alias + QStringLiteral(", ") + ip);
        co_return refuse(403, QStringLiteral("Pairing request declined"));
    }
    addNetworkLog(
        QStringLiteral("[TCP] Approved pairing with ") + alias + QStringLiteral(", ") + ip);
    const Device own = m_deps.ownDevice ? m_deps.ownDevice() : Device {};
    // Alias, port and fingerprint come from the server that took the request, because the
    // requester compares this fingerprint with the one it expected. Only type and model come from
    // ownDevice.
    const RegisterDto info = ownRegisterDto(server.alias, server.port, server.fingerprint,
        DeviceInfo {own.deviceType, own.deviceModel});
    // The page must keep the candidate's id when it edits the candidate, since this id is what the
    // requester stores as pairId.
    co_return jsonResponse(200, PairDto {info, candidate.id}.toJson());
}

void PairingService::clearPendingRequest(const std::shared_ptr<PairResponseChannel> &channel)
{
    channel->close();
    if (!m_deps.context)
        return;
    m_deps.context->updateState(
        [&](const std::optional<ServerState> &state) -> std::optional<ServerState> {
            // Clears only its own channel: if another request's channel has taken its place, that
            // one stays.
            if (!state || state->pairResponseHandler != channel)
                return state;
            ServerState next = *state;
            next.pairFingerprint.reset();
            next.pairResponseHandler.reset();
            return next;
        });
}

void PairingService::answerPairingRequest(bool approved)
{
    if (!m_deps.context)
        return;
    const std::optional<ServerState> state = m_deps.context->readState();
    // An answer that comes twice or after the request has ended finds a closed channel or none and
    // is dropped.
    if (state && state->pairResponseHandler && !state->pairResponseHandler->isClosed())
        state->pairResponseHandler->answer(approved);
}

QCoro::Task<> PairingService::approve(FavoriteDevice candidate)
{
    QPointer<PairingService> self(this);
    // Stored before the yes is given: if the store throws, the requester is not told of a pairing
    // that this side does not have.
    co_await m_deps.favorites->addOrReplace(std::move(candidate));
    if (self)
        answerPairingRequest(true);
}

bool PairingService::hasPendingRequest() const
{
    const std::optional<ServerState> state
        = m_deps.context ? m_deps.context->readState() : std::nullopt;
    // Also true for a channel that is closed but not yet cleared, which answerPairingRequest would
    // no longer answer.
    return state && state->pairResponseHandler;
}

} // namespace parcelo
