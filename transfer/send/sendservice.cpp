/*
 * Runs the sending side of a transfer, from the pre-upload offer to a cancel by either side.
 * Sessions live in an immutable map keyed by session id; a change copies the map, alters the copy
 * and hands it to setState. sendToDevice gathers the favorite and the selection, startSession adds
 * a waiting session, and negotiate asks the receiver until it grants tokens, then marks the
 * session as sending and starts the uploads. The session or the service may be gone after a
 * co_await, so the code checks for them again before going on.
 */
#include "transfer/send/sendservice.h"

#include "core/async/rundetached.h"
#include "core/log/networklogservice.h"
#include "core/records/apiroute.h"
#include "core/records/preuploadrequestdto.h"
#include "core/records/preuploadresponsedto.h"
#include "core/security/fingerprint.h"
#include "core/security/passwordhash.h"
#include "core/util/ids.h"
#include "net/http/requesterrordescription.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/progress/statsline.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/selection/selectedfilesservice.h"
#include "transfer/send/cancelrequest.h"
#include "transfer/send/preuploadanswer.h"
#include "transfer/send/sendui.h"

#include <QPointer>
#include <QStringDecoder>
#include <stdexcept>
#include <utility>

namespace parcelo {

namespace {

QString favoriteName(const std::optional<FavoriteDevice> &favorite, const Device &target)
{
    if (!favorite)
        return target.alias;
    return favorite->editedAlias.value_or(favorite->alias);
}

QString describeForLog(const PeerHttpResult &result)
{
    return escapeForLog(describeRequestError(result));
}

// The offer to pair again, after the notice has been read. Holds what it needs, since the
// service may be gone by then.
QCoro::Task<> offerPairingLater(
    Clock *clock, std::function<QCoro::Task<>(Device)> offer, Device device)
{
    co_await clock->sleep(kRepairDelay);
    co_await offer(device);
}

// Takes the text from an object's "message" key or from a body that is itself a JSON string. The
// type is tested before get, which throws on a mismatch; anything else gives an empty string.
QString answerMessage(const PeerHttpResult &result)
{
    if (result.body.is_object()) {
        const auto it = result.body.find("message");
        if (it != result.body.end() && it->is_string())
            return QString::fromStdString(it->get<std::string>());
    } else if (result.body.is_string()) {
        return QString::fromStdString(result.body.get<std::string>());
    }
    return {};
}

} // namespace

// The state starts as an empty map, not a null pointer, because the methods dereference state()
// directly. The view, favorites, selection, progress and log may be left out and are tested before
// use, but negotiate calls waitRequest untested, so it must be set.
SendService::SendService(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , StateNotifier<SendSessionMap>(std::make_shared<const QMap<QString, SendSessionState>>())
    , m_deps(std::move(dependencies))
    , m_clock(m_deps.clock ? *m_deps.clock : Clock::system())
    , m_logger(QStringLiteral("SendService"))
{
}

SendService::~SendService() = default;

void SendService::addNetworkLog(const QString &line) const
{
    if (m_deps.networkLog)
        m_deps.networkLog->addLog(line);
}

bool SendService::isViewPresent() const
{
    return m_deps.ui && m_deps.ui->isViewPresent();
}

void SendService::notify(
    TransferNoticeKind kind, const QString &device, int count, const QString &detail)
{
    if (isViewPresent())
        m_deps.ui->showNotice(TransferNotice {kind, device, count, detail});
}

// Returns a copy, so callers such as cancelSession can go on using it after the session has been
// changed or removed.
std::optional<SendSessionState> SendService::session(const QString &sessionId) const
{
    const auto it = state()->constFind(sessionId);
    if (it == state()->cend())
        return std::nullopt;
    return *it;
}

// change sees the current state and returns the next one; an empty result, like an unknown session
// id, leaves the map alone. It runs before this method returns and at most once, which negotiate
// relies on when it collects sizes inside it.
void SendService::updateSession(const QString &sessionId,
    const std::function<std::optional<SendSessionState>(const SendSessionState &)> &change)
{
    const auto it = state()->constFind(sessionId);
    if (it == state()->cend())
        return;
    std::optional<SendSessionState> next = change(*it);
    if (!next)
        return;
    auto map = std::make_shared<QMap<QString, SendSessionState>>(*state());
    map->insert(sessionId, std::move(*next));
    setState(std::move(map));
}

void SendService::changeSession(
    const QString &sessionId, const std::function<void(SendSessionState &)> &change)
{
    if (!state()->contains(sessionId))
        return;
    // The new map's copy is the only one changed: watchers still holding the old map see
    // it as it was.
    auto map = std::make_shared<QMap<QString, SendSessionState>>(*state());
    change((*map)[sessionId]);
    setState(std::move(map));
}

// Points into the current map: the pointer may dangle after the next setState, so use it at once
// and don't keep it across a co_await. session() gives a copy to keep.
const SendSessionState *SendService::findSession(const QString &sessionId) const
{
    const auto it = state()->constFind(sessionId);
    return it == state()->cend() ? nullptr : &*it;
}

void SendService::setFile(const QString &sessionId, const SendingFile &file)
{
    changeSession(sessionId, [&](SendSessionState &s) { s.files.insert(file.file.id, file); });
}

// False as soon as the token is cancelled, even while the session is still in the map with the
// status sending; a session without a token counts as inactive.
bool SendService::isSessionActive(const QString &sessionId) const
{
    const SendSessionState *s = findSession(sessionId);
    return s && s->status == SessionStatus::sending && s->cancelToken
        && !s->cancelToken->isCancelled();
}

QSet<QString> SendService::busyFingerprints() const
{
    QSet<QString> busy;
    for (const SendSessionState &s : *state()) {
        if (s.status == SessionStatus::waiting || s.status == SessionStatus::sending)
            busy.insert(fingerprintKey(s.target.fingerprint));
    }
    return busy;
}

void SendService::removeSession(const QString &sessionId)
{
    if (!state()->contains(sessionId))
        return;
    // Progress first: dropping the last entry releases the wake lock.
    if (m_deps.progress)
        m_deps.progress->removeSession(sessionId);
    auto map = std::make_shared<QMap<QString, SendSessionState>>(*state());
    map->remove(sessionId);
    setState(std::move(map));
}

// Must run before removeSession, since it reads the session from the state. Without an end time
// the current time is used, and skipped files are passed on with a false flag.
void SendService::logStats(const QString &sessionId, const QString &resultCode)
{
    const auto s = session(sessionId);
    if (!s)
        return;
    QList<TransferStatsItem> items;
    for (const auto &[id, file] : s->files)
        items.append(
            TransferStatsItem {file.file.size, file.status, file.status != FileStatus::skipped});
    addNetworkLog(formatStatsLine(escapeForLog(s->target.alias), QStringLiteral("send"),
        s->endTime.value_or(nowMs()), s->startTime, items, resultCode));
}

SendingFile SendService::toSendingFile(const CrossFile &file, bool withPreview)
{
    SendingFile sending;
    // This id ties the steps together: it is the key in the session's files, goes into the
    // pre-upload body, and comes back as the key of the file's token.
    sending.file.id = newRandomId();
    sending.file.fileName = file.name;
    sending.file.size = file.size;
    sending.file.fileType = file.fileType;
    if (file.timestamp)
        sending.file.timestamp = file.timestamp->toMSecsSinceEpoch();
    sending.file.fingerprint = file.fingerprint;
    sending.file.alias = file.alias;
    if (withPreview && file.fileType == FileType::text && file.bytes) {
        // Stateless, so a sequence cut off at the end of the bytes counts as an error instead of
        // waiting for more input. The conversion happens in the assignment to QString, so hasError
        // is only meaningful after it.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(*file.bytes);
        // Thrown while startSession builds its files, before the session enters the state, so
        // there is no session to remove.
        if (decoder.hasError())
            throw std::runtime_error("The text to send is not valid UTF-8");
        sending.file.preview = std::move(text);
    }
    sending.thumbnail = file.thumbnail;
    sending.path = file.path;
    sending.bytes = file.bytes;
    return sending;
}

QCoro::Task<> SendService::sendToDevice(Device device)
{
    std::optional<FavoriteDevice> favorite;
    if (m_deps.favorites)
        favorite = m_deps.favorites->findByFingerprint(device.fingerprint);
    QList<CrossFile> files;
    if (m_deps.selection)
        files = m_deps.selection->files();
    co_await startSession(std::move(favorite), std::move(files), std::move(device));
}

// The order of the checks matters: a session to the same device, then the pairing, then an empty
// selection. An unpaired device therefore goes to pairing even when no files are chosen.
QCoro::Task<> SendService::startSession(
    std::optional<FavoriteDevice> favorite, QList<CrossFile> files, Device target)
{
    // Guards the code after a co_await: the service may be destroyed while the coroutine is
    // suspended, and the pointer then turns null.
    QPointer<SendService> self(this);
    for (const SendSessionState &running : *state()) {
        if (running.target.fingerprint != target.fingerprint)
            continue;
        if (!isViewPresent())
            co_return;
        // Copied before the wait, because running refers into a map that may be replaced while the
        // dialog is open.
        const QString runningId = running.sessionId;
        const bool confirmed
            = co_await m_deps.ui->confirmCancelTransfer(running.target.alias, runningId);
        if (self && confirmed)
            cancelSession(runningId);
        // The call ends after either answer: a yes cancels the running session but starts no new
        // one.
        co_return;
    }

    if (!favorite || !favorite->pairId) {
        if (m_deps.requestPairing)
            co_await m_deps.requestPairing(target);
        co_return;
    }

    if (files.isEmpty()) {
        notify(TransferNoticeKind::noFilesSelected, target.alias);
        co_return;
    }

    auto cancelToken = std::make_shared<CancelToken>();
    const QString sessionId = newRandomId();
    m_logger.fine(QStringLiteral("Session %1: offering %2 file(s) to %3")
                      .arg(sessionId)
                      .arg(files.size())
                      .arg(escapeForLog(target.alias)));
    if (m_deps.pinPeer)
        m_deps.pinPeer(target);
    const bool withPreview = files.size() == 1;
    OrderedMap<QString, SendingFile> sendingFiles;
    // Read as const: the list is shared with the selection, and a detached copy of it would
    // go on to the uploads and live as long as they do.
    for (const CrossFile &file : std::as_const(files)) {
        SendingFile sending = toSendingFile(file, withPreview);
        const QString id = sending.file.id;
        sendingFiles.insert(id, std::move(sending));
    }

    {
        // In a scope of its own: QMap::insert copies, and a copy left in this frame would
        // keep the first file list of a large session alive until its last upload.
        SendSessionState created;
        created.sessionId = sessionId;
        created.status = SessionStatus::waiting;
        created.target = target;
        created.files = std::move(sendingFiles);
        created.cancelToken = cancelToken;
        auto map = std::make_shared<QMap<QString, SendSessionState>>(*state());
        map->insert(sessionId, created);
        setState(std::move(map));
    }

    co_await negotiate(sessionId, std::move(favorite), std::move(files));
}

// Repeats the pre-upload request until the receiver grants it or the session ends. With two
// prompts: 423 asks for the password, the second request carries its hash and gets 428, the user
// chooses, and the third carries both and gets 200. favorite must hold a pairId, as startSession
// has checked.
QCoro::Task<> SendService::negotiate(
    QString sessionId, std::optional<FavoriteDevice> favorite, QList<CrossFile> selection)
{
    QPointer<SendService> self(this);
    Device target;
    std::shared_ptr<CancelToken> cancelToken;
    qsizetype fileCount = 0;
    {
        // A copy of the session held in this frame would keep its first file list alive
        // until the last upload: only what the negotiation needs is taken.
        const auto start = state()->constFind(sessionId);
        if (start == state()->cend())
            co_return;
        target = start->target;
        cancelToken = start->cancelToken;
        fileCount = start->files.size();
    }
    const QString pairId = *favorite->pairId;
    const QString name = favoriteName(favorite, target);

    // Empty means nobody has decided yet; the setting can only make it true, while the prompt
    // after a 428 can set either value.
    std::optional<bool> overwrite;
    if (m_deps.settings && m_deps.settings().overwriteExisting)
        overwrite = true;
    std::optional<QString> password;
    bool firstPrompt = true;

    PeerHttpResult result;
    while (true) {
        addNetworkLog(QStringLiteral("[TCP] Sending /PRE-UPLOAD to ") + escapeForLog(target.alias)
            + QStringLiteral(", ") + target.ip);
        // Written for each attempt straight from the session's files, file by file: a copy
        // of them, or a JSON tree, would be megabytes for a large session, and a second
        // prompt is rare.
        const auto current = state()->constFind(sessionId);
        if (current == state()->cend())
            co_return;
        PreUploadRequestText body(pairId);
        for (const auto &[id, file] : current->files)
            body.addFile(id, file.file);

        PeerHttpRequest request;
        request.method = PeerHttpMethod::Post;
        request.url = urlForPath(QString::fromLatin1(kPreUploadPath), target.ip, target.port);
        request.jsonText = std::move(body).finish(
            password ? std::optional(hashPassword(*password)) : std::nullopt, overwrite);
        request.answerAsText = true; // a token per file: read token by token below
        request.expectedFingerprint = target.fingerprint;
        request.maxAnswerBytes = preUploadAnswerLimit(fileCount);
        request.cancelToken = followCancelToken(cancelToken);
        result = co_await m_deps.waitRequest(std::move(request));
        if (!self)
            co_return;
        if (result.ok())
            break;

        addNetworkLog(describeForLog(result));
        if (!result.hasAnswer() && result.isConnectionError()) {
            // Removed before the recheck, so that the session does not stay in the state as
            // waiting while the device is looked for.
            removeSession(sessionId);
            const bool stillThere
                = m_deps.recheckDevice ? co_await m_deps.recheckDevice(target) : false;
            if (!self)
                co_return;
            if (stillThere)
                notify(TransferNoticeKind::requestError, name, 0, describeRequestError(result));
            else
                notify(TransferNoticeKind::offline, name);
            co_return;
        }

        const std::optional<PreUploadAnswer> answer
            = result.hasAnswer() ? preUploadAnswerFor(*result.status) : std::nullopt;
        const std::optional<PreUploadOutcome> outcome
            = answer ? std::optional(answer->outcome) : std::nullopt;
        if (outcome == PreUploadOutcome::askPassword) {
            std::optional<QString> typed;
            if (isViewPresent()) {
                // Only the start of the receiver's message tells a PIN from a password; the status
                // is 423 for both.
                const bool pinMode = answerMessage(result).startsWith(QStringLiteral("PIN"));
                typed = co_await m_deps.ui->askPassword(name, firstPrompt, pinMode);
                if (!self)
                    co_return;
            }
            firstPrompt = false;
            // A dismissed prompt, an absent view and a session cancelled meanwhile all fall
            // through to the ending below.
            if (typed && state()->contains(sessionId)) {
                password = *typed;
                continue;
            }
        } else if (outcome == PreUploadOutcome::askOverwrite) {
            std::optional<bool> chosen;
            if (isViewPresent()) {
                const QStringList clashing = answerMessage(result).split(u'\n');
                chosen = co_await m_deps.ui->askOverwrite(clashing);
                if (!self)
                    co_return;
            }
            // Tests whether there is an answer, not its value: a chosen false also leads to
            // another request, with overwrite set to false, while an empty result ends the
            // session.
            if (chosen && state()->contains(sessionId)) {
                overwrite = *chosen;
                continue;
            }
        }

        // The session ends here, with its row's notice or the request's description.
        if (answer && answer->notice)
            notify(*answer->notice, name);
        else
            notify(TransferNoticeKind::requestError, name, 0, describeRequestError(result));
        if (outcome == PreUploadOutcome::offerPairing && m_deps.requestPairing) {
            // The offer to pair again follows the notice, view or not.
            runDetached(offerPairingLater(&m_clock, m_deps.requestPairing, target), m_logger);
        }
        removeSession(sessionId);
        co_return;
    }

    // The request may have succeeded just as the user cancelled; cancelSession has then already
    // removed the session.
    if (!state()->contains(sessionId))
        co_return;

    // Read token by token into a plain hash: a map of records per token, or a JSON tree,
    // would cost several times as much for a large session.
    QHash<QString, QString> tokens;
    const std::optional<PreUploadAnswer> granted = preUploadAnswerFor(result.status.value_or(0));
    // Only 204 skips the parsing. A successful status without a row is parsed like 200 and must
    // hold a valid answer.
    if (!granted || granted->outcome != PreUploadOutcome::nothingWanted) {
        std::optional<PreUploadResponseDto> answer;
        QString decodeError;
        try {
            answer = PreUploadResponseDto::parse(
                std::exchange(result.answerText, {}),
                [&] {
                    tokens.clear();
                    tokens.reserve(fileCount);
                },
                [&](QString fileId, QString token) {
                    tokens.insert(std::move(fileId), std::move(token));
                });
        } catch (const std::exception &e) {
            decodeError = QString::fromUtf8(e.what());
        }
        if (!answer) {
            updateSession(
                sessionId, [&](const SendSessionState &s) -> std::optional<SendSessionState> {
                    SendSessionState next = s;
                    next.status = SessionStatus::finishedWithErrors;
                    next.errorMessage = decodeError;
                    return next;
                });
            removeSession(sessionId);
            co_return;
        }
        // Frees the rest of the answer now: a local of a coroutine lives until the coroutine ends,
        // here after the uploads.
        result = {};
        const QString remoteId = answer->sessionId;
        updateSession(sessionId, [&](const SendSessionState &s) -> std::optional<SendSessionState> {
            SendSessionState next = s;
            // From here on cancelSession can name the session to the receiver; before this, its
            // cancel goes out without an id.
            next.remoteSessionId = remoteId;
            return next;
        });
    }

    // True after a 204 and after a parsed answer that grants no file; both end the session as
    // finished.
    if (tokens.isEmpty()) {
        updateSession(sessionId, [](const SendSessionState &s) -> std::optional<SendSessionState> {
            SendSessionState next = s;
            next.status = SessionStatus::finished;
            return next;
        });
        removeSession(sessionId);
        co_return;
    }

    QHash<QString, qint64> sizes;
    sizes.reserve(tokens.size());
    updateSession(sessionId, [&](const SendSessionState &s) -> std::optional<SendSessionState> {
        SendSessionState next = s;
        // With three files offered and tokens for two, those two get their token and an entry in
        // sizes, and the third becomes skipped, so progress is given two sizes. A token for an id
        // not in the session is ignored.
        next.files = s.files.transformed([&](const QString &id, const SendingFile &file) {
            SendingFile granted = file;
            const auto token = tokens.constFind(id);
            if (token != tokens.cend()) {
                granted.token = *token;
                sizes.insert(id, file.file.size);
            } else {
                granted.status = FileStatus::skipped;
            }
            return granted;
        });
        // Needed by isSessionActive and cancelByReceiver, which both turn down a session that is
        // still waiting.
        next.status = SessionStatus::sending;
        return next;
    });
    if (m_deps.progress)
        m_deps.progress->setFileSizes(sessionId, sizes);
    tokens = {};
    sizes = {};
    co_await runUploads(sessionId, target, std::move(selection));
}

// Ends a session from this side. The token is cancelled first, so isSessionActive turns false at
// once; the end time and the statistics need the session in the state, so its removal comes last.
void SendService::cancelSession(const QString &sessionId)
{
    const auto s = session(sessionId);
    if (!s)
        return;
    if (s->cancelToken)
        s->cancelToken->cancel();
    if (m_deps.pinPeer)
        m_deps.pinPeer(s->target);
    addNetworkLog(QStringLiteral("[TCP] Sending /CANCEL to ") + escapeForLog(s->target.alias)
        + QStringLiteral(", ") + s->target.ip);
    // Not awaited, so the local session ends without waiting for the peer. The remote id is empty
    // while the receiver has not answered yet, and the query is then left out.
    runDetached(postCancel(s->target, s->remoteSessionId), m_logger);
    const qint64 now = nowMs();
    updateSession(
        sessionId, [now](const SendSessionState &current) -> std::optional<SendSessionState> {
            SendSessionState next = current;
            next.endTime = now;
            return next;
        });
    logStats(sessionId, QStringLiteral("canceled-by-sender"));
    removeSession(sessionId);
}

// Takes its arguments by value, since it may go on after cancelSession has returned and removed
// the session. self is needed just for the log line after the wait.
QCoro::Task<> SendService::postCancel(Device target, std::optional<QString> remoteSessionId)
{
    if (!m_deps.quickRequest)
        co_return;
    PeerHttpRequest request = cancelRequest(target, remoteSessionId);
    QPointer<SendService> self(this);
    const PeerHttpResult result = co_await m_deps.quickRequest(std::move(request));
    if (self && !result.ok())
        addNetworkLog(QStringLiteral("[TCP] Error /CANCEL ") + escapeForLog(target.alias)
            + QStringLiteral(": ") + describeForLog(result));
}

// Unlike cancelSession, this sends nothing to the peer and leaves the session in the map, with the
// status canceledByReceiver.
void SendService::onCanceledByReceiver(const QString &sessionId)
{
    const auto s = session(sessionId);
    if (!s)
        return;
    if (s->cancelToken)
        s->cancelToken->cancel();
    const qint64 now = nowMs();
    updateSession(
        sessionId, [now](const SendSessionState &current) -> std::optional<SendSessionState> {
            SendSessionState next = current;
            next.status = SessionStatus::canceledByReceiver;
            next.endTime = now;
            return next;
        });
    notify(TransferNoticeKind::canceledByReceiver, s->target.alias);
}

// Looks for the receiver's id of the session, which is not the key of the map. False means that
// nothing was stopped.
bool SendService::cancelByReceiver(const QString &remoteSessionId, const QString &remoteIp,
    const std::optional<QString> &peerFingerprint)
{
    for (const SendSessionState &s : *state()) {
        if (s.remoteSessionId != remoteSessionId)
            continue;
        // Only the receiver itself, on its own certificate, may stop the session.
        const bool sameCertificate
            = presentedFingerprintMatches(peerFingerprint, s.target.fingerprint);
        // Address, status and certificate must all fit. The first session with the id decides, and
        // later ones are not tried.
        if (s.target.ip != remoteIp || s.status != SessionStatus::sending || !sameCertificate)
            return false;
        onCanceledByReceiver(s.sessionId);
        // The loop must end here: the call above has replaced the map it runs over.
        return true;
    }
    return false;
}

} // namespace parcelo
