// Cancel route, the ends of a receive session and their clean-up.
#include "core/async/rundetached.h"
#include "core/log/networklogservice.h"
#include "net/server/requesthelpers.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/progress/statsline.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/filesaver.h"
#include "transfer/receive/receivecontroller.h"
#include "transfer/receive/receivepaths.h"
#include "transfer/receive/receiveui.h"
#include "transfer/send/cancelrequest.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace parcelo {

namespace {

// A refused receive-session cancel carries the SESSION_INVALID code. The last answer of
// handleCancel, given when neither a receive nor a send session took the request, has the message
// alone.
RouteError noPermission(bool withCode)
{
    return RouteError {403, QStringLiteral("No permission"),
        withCode ? std::optional<QString>(QStringLiteral("SESSION_INVALID")) : std::nullopt};
}

} // namespace

// The decision and the removal of the stored session happen under one hold of m_queue, while the
// slower commonEnd runs after the lock is released. A result with handled false means there was no
// receive session, which lets handleCancel try the send side. Otherwise exactly one of error and
// session is set.
QCoro::Task<SenderCancelResult> ReceiveController::cancelBySender(
    QString remoteIp, std::optional<QString> sessionId, std::optional<QString> peerFingerprint)
{
    QPointer<ReceiveController> self(this);
    SenderCancelResult result;
    {
        co_await m_queue.lock();
        SerialQueue::Releaser releaser(m_queue);
        const std::optional<ReceiveSessionState> current = currentSession();
        if (current) {
            result.handled = true;
            const bool fromSender = current->sender.ip == remoteIp
                && presentedFingerprintMatches(peerFingerprint, current->sender.fingerprint);
            // While the session is waiting, the id is not compared, so a request without one is
            // accepted. Once it is sending, the id must match: an absent id against "abc" compares
            // unequal and is refused. A session in another state, such as finished, cannot be
            // cancelled here.
            const bool cancelable = current->status == SessionStatus::waiting
                || (sessionId == current->sessionId && current->status == SessionStatus::sending);
            if (!fromSender || !cancelable) {
                result.error = noPermission(true);
            } else {
                // The copy carries the final status and end time out of the locked block, since
                // the stored session is cleared right after.
                ReceiveSessionState canceled = *current;
                canceled.status = SessionStatus::canceledBySender;
                canceled.endTime = nowMs();
                storeSession(std::nullopt);
                result.session = canceled;
            }
        }
    }
    if (self && result.session)
        co_await commonEnd(*result.session);
    co_return result;
}

QCoro::Task<HttpResponse> ReceiveController::handleCancel(HttpRequestPtr request, ServerRouteInfo)
{
    const QString ip = remoteIp(*request);
    addNetworkLog(QStringLiteral("[TCP] Received /CANCEL from ") + ip);
    const std::optional<QString> sessionId = request->queryValue(QStringLiteral("sessionId"));
    QPointer<ReceiveController> self(this);
    const SenderCancelResult result
        = co_await cancelBySender(ip, sessionId, request->peerCertificateFingerprint);
    if (!self)
        throw std::runtime_error("Receive controller is gone");
    if (result.handled) {
        if (result.error)
            co_return result.error->toResponse();
        // Handled without an error means cancelBySender filled in the session, so this dereference
        // holds a value.
        const ReceiveSessionState &session = *result.session;
        logStats(session, QStringLiteral("canceled-by-sender"));
        const QString alias = session.sender.alias;
        // Deferred to the event loop so that the response does not wait for the screen. With this
        // as the context object, Qt drops the call when the controller is destroyed first.
        QTimer::singleShot(0, this, [this, alias] {
            if (m_deps.ui)
                m_deps.ui->showUploadCanceled(alias);
        });
        co_return jsonResponse(200);
    }
    // Reached only when no receive session exists; an id is required here, unlike for a waiting
    // receive session.
    if (sessionId && m_deps.outgoing
        && m_deps.outgoing->cancelByReceiver(*sessionId, ip, request->peerCertificateFingerprint))
        co_return jsonResponse(200);
    co_return noPermission(false).toResponse();
}

// The local user may stop a session in any state, so neither status nor peer is checked. The
// returned copy is what lets the caller still reach the sender after the stored session is gone;
// it is empty when there was nothing to cancel.
QCoro::Task<std::optional<ReceiveSessionState>> ReceiveController::cancelByReceiver()
{
    QPointer<ReceiveController> self(this);
    std::optional<ReceiveSessionState> canceled;
    {
        co_await m_queue.lock();
        SerialQueue::Releaser releaser(m_queue);
        canceled = currentSession();
        if (canceled) {
            canceled->status = SessionStatus::canceledByReceiver;
            canceled->endTime = nowMs();
            storeSession(std::nullopt);
        }
    }
    if (self && canceled)
        co_await commonEnd(*canceled);
    co_return canceled;
}

// The session is ended locally before the sender is told, so an unreachable sender cannot delay
// the cancel or its clean-up.
QCoro::Task<> ReceiveController::cancelAndNotifySender()
{
    QPointer<ReceiveController> self(this);
    const std::optional<ReceiveSessionState> session = co_await cancelByReceiver();
    if (!self || !session)
        co_return;
    if (m_deps.quickRequest) {
        // Its failures are the sender's business: nobody waits for the answer.
        if (m_deps.pinPeer)
            m_deps.pinPeer(session->sender);
        runDetached(
            m_deps.quickRequest(cancelRequest(session->sender, session->sessionId)), m_logger);
    }
    logStats(*session, QStringLiteral("canceled-by-receiver"));
}

// Without an id this ends whatever session is current; with one, only that session. A late end for
// "A" while "B" is current resets the local copy, leaves "B" stored and returns nothing. Because
// the store is cleared under the lock, a second caller finds no session and commonEnd is not
// repeated. Status and end time are left as the session has them.
QCoro::Task<std::optional<ReceiveSessionState>> ReceiveController::endSession(
    std::optional<QString> sessionId)
{
    QPointer<ReceiveController> self(this);
    std::optional<ReceiveSessionState> ended;
    {
        co_await m_queue.lock();
        SerialQueue::Releaser releaser(m_queue);
        ended = currentSession();
        if (ended && sessionId && *sessionId != ended->sessionId)
            ended.reset();
        if (ended)
            storeSession(std::nullopt);
    }
    if (self && ended)
        co_await commonEnd(*ended);
    co_return ended;
}

QCoro::Task<> ReceiveController::dismissSession()
{
    const std::optional<QString> anySession;
    co_await endSession(anySession);
}

// Expects the session to be out of the store already and works on its own copy, which has to
// survive the wait for the history.
QCoro::Task<> ReceiveController::commonEnd(ReceiveSessionState session)
{
    QPointer<ReceiveController> self(this);
    stopInactivityWatch(session.sessionId);
    // m_queue is not held here, so a newer session may already have put its own folders in place;
    // the id check keeps those.
    if (m_foldersSessionId == session.sessionId) {
        m_folders.reset(); // uploads still closing hold their own folders
        m_foldersSessionId.clear();
    }
    if (m_deps.progress)
        m_deps.progress->removeSession(session.sessionId);
    co_await flushHistory();
    if (!self)
        co_return;
    sweepTempUploads(session);
    scheduleTempSweep(session);
}

// A failed flush is logged and swallowed, so that the callers go on to end the session and clean
// up.
QCoro::Task<> ReceiveController::flushHistory()
{
    if (!m_deps.history)
        co_return;
    std::exception_ptr failure;
    try {
        co_await m_deps.history->flush();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Rethrown only to learn the type: a std::exception supplies its text, anything else keeps
        // this default.
        QString detail = QStringLiteral("Unknown error");
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            detail = QString::fromUtf8(error.what());
        } catch (...) {
        }
        m_logger.warning(QStringLiteral("Could not flush receive history"), detail);
        addNetworkLog(
            QStringLiteral("[TCP] Could not flush receive history: ") + escapeForLog(detail));
    }
}

// Called after every upload that was admitted, but the result is set only by the one that
// completed the last open file; for the others this returns at once. The history is flushed before
// the session ends and before the user is told.
QCoro::Task<> ReceiveController::onUploadDone(std::optional<ReceiveSessionResult> result)
{
    if (!result)
        co_return;
    QPointer<ReceiveController> self(this);
    const QString sid = result->session.sessionId;
    stopInactivityWatch(sid);
    co_await flushHistory();
    if (!self)
        co_return;
    logStats(result->session, result->resultCode);
    const std::optional<QString> endedId = sid; // named: see recordHistory
    co_await endSession(endedId);
    if (!self)
        co_return;
    const QString alias = result->senderAlias;
    const int count = result->finishedCount;
    // With a count of 0, when no file was finished, the window still comes forward but no notice
    // is shown.
    QTimer::singleShot(0, this, [this, alias, count] {
        if (!m_deps.ui)
            return;
        m_deps.ui->bringWindowForward();
        if (count > 0)
            m_deps.ui->showFilesReceived(alias, count);
    });
}

void ReceiveController::logStats(const ReceiveSessionState &session, const QString &resultCode)
{
    QList<TransferStatsItem> items;
    for (const auto &[id, file] : session.files)
        items.append(
            TransferStatsItem {file.file.size, file.status, file.status != FileStatus::skipped});
    addNetworkLog(formatStatsLine(escapeForLog(session.sender.alias), QStringLiteral("receive"),
        session.endTime.value_or(nowMs()), session.startTime, items, resultCode));
}

// Works in two passes: first the paths tracked by trackTempFile, then a scan of the target folders
// for names bearing this session's id. The tracked set is read but not emptied, because the second
// sweep uses it again.
void ReceiveController::sweepTempUploads(const ReceiveSessionState &session)
{
    const QString sid = session.sessionId;
    // Files this controller knows it started.
    for (const QString &path : m_tempFiles.value(sid))
        deleteFileQuietly(path, m_logger.name(), QStringLiteral("Could not delete temporary file"));

    // Grouped so that each folder is listed once: targets "a/x.jpg" and "a/y.jpg" give one folder
    // "a" with two names.
    QHash<QString, QSet<QString>> namesByFolder;
    for (const auto &[id, file] : session.files) {
        if (!file.path)
            continue;
        const QFileInfo target(*file.path);
        namesByFolder[target.path()].insert(target.fileName());
    }
    const QString suffix = QString::fromLatin1(kTempUploadSuffix);
    for (auto it = namesByFolder.cbegin(); it != namesByFolder.cend(); ++it) {
        QDir folder(it.key());
        if (!folder.exists()) {
            m_logger.warning(
                QStringLiteral("Could not sweep temporary uploads in ") + escapeForLog(it.key()));
            continue;
        }
        // Temporary names start with a dot, so without the Hidden filter they would be missing
        // from the list.
        const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &entry : entries) {
            if (!entry.endsWith(suffix))
                continue;
            // The prefix holds both target name and session id, so temporary files of other
            // sessions in the same folder are left alone.
            for (const QString &name : it.value()) {
                if (entry.startsWith(tempUploadPrefix(name, sid))) {
                    deleteFileQuietly(folder.filePath(entry), m_logger.name(),
                        QStringLiteral("Could not delete temporary file"));
                    break;
                }
            }
        }
    }
}

// An upload may still be closing when the first sweep runs, so a second one follows. The session
// is captured by value because the caller's copy is gone by then, and the tracked paths are
// forgotten only after this last use.
void ReceiveController::scheduleTempSweep(const ReceiveSessionState &session)
{
    QTimer::singleShot(kSecondSweepDelay, this, [this, session] {
        sweepTempUploads(session);
        m_tempFiles.remove(session.sessionId);
    });
}

} // namespace parcelo
