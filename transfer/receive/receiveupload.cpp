// The upload route: validation, streaming into a temporary file, finalising.
#include "core/log/networklogservice.h"
#include "core/records/filekinds.h"
#include "net/server/requesthelpers.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/filesaver.h"
#include "transfer/receive/receivecontroller.h"
#include "transfer/receive/receivepaths.h"
#include "transfer/receive/targetfolder.h"
#include "transfer/receive/uploaderrors.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <exception>

namespace parcelo {

namespace {

// One code for several refusals, told apart by status: 409 for no session or a wrong state, 403
// for a wrong address or id, 401 for a wrong fingerprint, 500 when the session went away during
// the upload.
RouteError sessionInvalid(int status, const QString &message)
{
    return RouteError {status, message, QString::fromLatin1(uploadcode::kSessionInvalid)};
}

// An unknown file id, a spent token and a wrong token all get this same answer.
RouteError invalidToken()
{
    return RouteError {
        403, QStringLiteral("Invalid token"), QString::fromLatin1(uploadcode::kTokenInvalid)};
}

} // namespace

// Must run with m_queue held. It never suspends, so checking the token and spending it are one
// step and two requests with the same token cannot both be admitted. All checks come before
// findAvailablePath, so a refused request makes no folders. The changes are made on a copy of the
// session, which is stored only on success.
std::variant<RouteError, UploadTarget> ReceiveController::validateUpload(
    const std::optional<ReceiveSessionState> &current, const QString &fileId,
    const QString &remoteIp, const std::optional<QString> &peerFingerprint,
    const QString &sessionId, const QString &token)
{
    if (!current)
        return sessionInvalid(409, QStringLiteral("No session"));
    ReceiveSessionState session = *current;
    if (session.sender.ip != remoteIp)
        return sessionInvalid(403, QStringLiteral("Invalid IP address: ") + remoteIp);
    // Another device behind the same address (a shared NAT, a re-used DHCP lease) is not
    // the sender just because it knows an id.
    if (!presentedFingerprintMatches(peerFingerprint, session.sender.fingerprint))
        return sessionInvalid(401, QStringLiteral("Unpaired devices"));
    if (session.status != SessionStatus::sending)
        return sessionInvalid(409, QStringLiteral("Recipient is in wrong state"));
    if (session.sessionId != sessionId)
        return sessionInvalid(403, QStringLiteral("Invalid session id"));
    // This points into session.files, so it may be used only up to the insert below, which can
    // replace or move the entry.
    const ReceivingFile *file = session.files.find(fileId);
    if (!file || !file->token || *file->token != token)
        return invalidToken();

    m_tally.follow(session);
    // The folders are kept for the whole session, so later files start from the root already held
    // open. A different session id means another destination may apply, and they are built anew.
    if (!m_folders || m_foldersSessionId != session.sessionId) {
        m_folders.emplace(session.destinationDirectory);
        m_foldersSessionId = session.sessionId;
    }
    AvailablePath found;
    try {
        // The folder is reached from the receive folder without following links and held
        // open while the upload is written and moved into place.
        found = findAvailablePath(file->desiredName.value_or(file->file.fileName),
            session.overwriteFiles, *m_folders, m_tally.reservedPaths());
    } catch (...) {
        // The session has not been stored yet, so the file keeps its token and the sender may try
        // again with it.
        const UploadErrorInfo info = uploadErrorInfo(std::current_exception());
        return RouteError {500, info.detail, info.code};
    }

    const QString targetPath = found.path;
    UploadTarget target {session.sessionId, *file, session.destinationDirectory, targetPath,
        session.overwriteFiles, session.sender, found.folder};
    ReceivingFile admitted = *file;
    admitted.status = FileStatus::sending;
    admitted.token.reset(); // one token, one upload
    // Recorded at admission and not at the end, because sweepTempUploads derives the names of
    // temporary files from it.
    admitted.path = targetPath;
    m_tally.update(*file, admitted);
    session.files.insert(fileId, admitted);
    // Only the first admitted file sets the start, so the time spent waiting for the user is not
    // counted in the statistics.
    if (!session.startTime)
        session.startTime = nowMs();
    storeSession(session);
    touchSession(session.sessionId);
    return target;
}

// Call with m_queue held and the session just read, since the whole session is written back. Path
// and error message are both replaced: a finished file passes its path and no message, a failed
// one the reverse. The result's finished part is set only when this file was the last one open.
FileUpdateResult ReceiveController::updateFile(ReceiveSessionState session, const QString &fileId,
    FileStatus status, std::optional<QString> path, std::optional<QString> errorMessage)
{
    m_tally.follow(session);
    const ReceivingFile before = session.files.value(fileId);
    ReceivingFile file = before;
    file.status = status;
    file.path = std::move(path);
    file.errorMessage = std::move(errorMessage);
    m_tally.update(before, file);
    session.files.insert(fileId, file);

    FileUpdateResult result;
    const bool anyFailed = m_tally.failedCount() > 0;
    const int finishedCount = m_tally.finishedCount();
    if (m_tally.allDone()) {
        // A single failed file among three is enough for finishedWithErrors. Status and end time
        // must be set before the result is built, as it takes a copy of the session.
        session.status = anyFailed ? SessionStatus::finishedWithErrors : SessionStatus::finished;
        session.endTime = nowMs();
        result.finished = ReceiveSessionResult {session,
            anyFailed ? QStringLiteral("finished-with-errors") : QStringLiteral("finished"),
            finishedCount, session.sender.alias};
    }
    storeSession(session); // stays until onUploadDone ends it
    return result;
}

void ReceiveController::trackTempFile(const QString &sessionId, const QString &path)
{
    m_tempFiles[sessionId].insert(path);
}

void ReceiveController::untrackTempFile(const QString &sessionId, const QString &path)
{
    // Looked up with find because operator[] would add an empty set again for a session whose
    // entry the second sweep has removed.
    const auto it = m_tempFiles.find(sessionId);
    if (it != m_tempFiles.end())
        it->remove(path);
}

// An empty result makes handleUpload place the file without a history entry. With root "/r", the
// target "/r/a/b.txt" becomes "a/b.txt", while "/s/b.txt" becomes "../s/b.txt" and is left out.
std::optional<HistoryEntryInput> ReceiveController::historyInput(const UploadTarget &target) const
{
    const QString root = QDir::cleanPath(target.destinationDirectory);
    const QString relative = QDir(root).relativeFilePath(target.targetPath);
    // The history keeps paths relative to the receive folder only.
    if (!m_deps.history || relative.startsWith(QStringLiteral("../"))
        || QDir::isAbsolutePath(relative))
        return std::nullopt;
    return HistoryEntryInput {relative, target.file.file.fileType, target.file.file.size,
        target.sender.fingerprint, target.sender.alias};
}

// Admission and finalising each hold m_queue, but streaming does not, so other uploads and a
// cancel can proceed meanwhile. Whatever was true at admission is therefore checked again before
// the file is placed. Errors after admission all lead to the common failure path at the end.
QCoro::Task<HttpResponse> ReceiveController::handleUpload(HttpRequestPtr request, ServerRouteInfo)
{
    const QString ip = remoteIp(*request);
    addNetworkLog(QStringLiteral("[TCP] Received /UPLOAD from ") + ip);
    const std::optional<QString> fileId = request->queryValue(QStringLiteral("fileId"));
    const std::optional<QString> token = request->queryValue(QStringLiteral("token"));
    const std::optional<QString> sessionId = request->queryValue(QStringLiteral("sessionId"));
    if (!fileId || !token || !sessionId) {
        // The body will not be read on this path, so it is cancelled before answering; the refusal
        // after validation does the same.
        request->body->cancel();
        co_return jsonResponse(400, std::nullopt, QStringLiteral("Missing parameters"),
            QString::fromLatin1(uploadcode::kBadRequest));
    }

    QPointer<ReceiveController> self(this);
    const std::optional<QString> fingerprint = request->peerCertificateFingerprint;
    std::variant<RouteError, UploadTarget> validated;
    {
        co_await m_queue.lock();
        SerialQueue::Releaser releaser(m_queue);
        validated = validateUpload(currentSession(), *fileId, ip, fingerprint, *sessionId, *token);
    }
    if (!self)
        throw std::runtime_error("Receive controller is gone");
    if (const RouteError *error = std::get_if<RouteError>(&validated)) {
        request->body->cancel();
        co_return error->toResponse();
    }
    const UploadTarget target = std::get<UploadTarget>(validated);
    const QString sid = target.sessionId;
    const QString fid = target.file.file.id;
    const QString offeredName = escapeForLog(target.file.file.fileName);

    const QString tempPath = tempUploadPath(target.targetPath, sid);
    // Tracked before the file is created, so that a sweep during the upload already knows the
    // path.
    trackTempFile(sid, tempPath);
    addNetworkLog(QStringLiteral("[TCP] Saving ") + offeredName + QStringLiteral(" to ")
        + escapeForLog(tempPath));

    // The exception is kept for later because C++ does not allow co_await inside a catch handler,
    // and the failure path has to wait for the queue.
    std::exception_ptr failure;
    FileUpdateResult finalized;
    std::shared_ptr<TargetFolder> folder;
    try {
        folder = target.folder;
        StreamOptions options;
        options.folder = folder;
        options.expectedSize = target.file.file.size;
        // A cancel only clears the stored session and does not reach into this coroutine; the
        // stream learns of it through this callback.
        options.canceled = [this, sid] { return !isReceiving(sid); };
        const qint64 size = target.file.file.size;
        options.progress = [this, sid, fid, size](qint64 written) {
            touchSession(sid);
            // An empty file would divide by zero. Otherwise 512 of 2048 bytes reports 0.25.
            if (size != 0 && m_deps.progress)
                m_deps.progress->setFileProgress(sid, fid, double(written) / double(size));
        };
        const qint64 count = co_await streamToFile(tempPath, options, request);
        if (!self)
            throw std::runtime_error("Receive controller is gone");
        // Both too few and too many bytes count as failure: with 1000 announced and 990 written
        // this throws, and the temporary file is removed instead of being moved to its final name.
        if (count != size) {
            throw UploadException(QString::fromLatin1(uploadcode::kSizeMismatch),
                QStringLiteral("Size mismatch: expected ") + QString::number(size)
                    + QStringLiteral(", got ") + QString::number(count));
        }
        {
            co_await m_queue.lock();
            SerialQueue::Releaser releaser(m_queue);
            // Read again because the session may have been cancelled or replaced while streaming.
            // The fresh copy also holds what parallel uploads have stored since; writing back the
            // one from admission would undo their changes.
            const std::optional<ReceiveSessionState> current = currentSession();
            if (!current || current->sessionId != sid || current->status != SessionStatus::sending)
                throw UploadCanceledSignal();
            if (!current->files.contains(fid))
                throw UploadException(QString::fromLatin1(uploadcode::kTokenInvalid),
                    QStringLiteral("Invalid token"));
            // The file is placed and its history entry added in one step of the history's
            // queue, so an Inbox deletion of an older file of this name cannot hit it. The
            // rename goes relative to the folder held open, so a swapped folder cannot move
            // it elsewhere.
            const QString targetName = QFileInfo(target.targetPath).fileName();
            // Bare names suffice because the temporary file lies in the same folder as its target.
            const QString tempName = QFileInfo(tempPath).fileName();
            const bool overwrite = target.overwrite;
            const std::optional<HistoryEntryInput> entry = historyInput(target);
            if (entry) {
                // Named arguments: g++ 12 destroys a temporary built inside a co_await
                // expression twice.
                const std::function<void()> place = [folder, targetName, overwrite, tempName] {
                    moveIntoPlace(*folder, targetName, overwrite, tempName);
                };
                const HistoryEntryInput input = *entry;
                // m_queue stays held across this wait, so the session read above is still the
                // current one when updateFile stores it.
                co_await m_deps.history->addPlacedEntry(input, place);
                if (!self)
                    throw std::runtime_error("Receive controller is gone");
            } else {
                moveIntoPlace(*folder, targetName, overwrite, tempName);
            }
            untrackTempFile(sid, tempPath);
            finalized
                = updateFile(*current, fid, FileStatus::finished, target.targetPath, std::nullopt);
        }
        if (!self)
            throw std::runtime_error("Receive controller is gone");
        if (m_deps.progress) {
            m_deps.progress->setFileStatus(sid, fid, FileStatus::finished);
            // Set explicitly because an empty file never reports progress through the callback
            // above.
            m_deps.progress->setFileProgress(sid, fid, 1.0);
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        addNetworkLog(QStringLiteral("[TCP] Saving file ") + offeredName);
        // When this was the last file, the session is ended and its history flushed before the
        // sender gets its 200.
        co_await onUploadDone(finalized.finished);
        co_return jsonResponse(200);
    }

    // Whatever failed, nothing of this upload stays on disk.
    // Through the folder held open when there is one: its path may lead elsewhere by now.
    if (folder)
        folder->remove(QFileInfo(tempPath).fileName());
    else
        deleteFileQuietly(
            tempPath, m_logger.name(), QStringLiteral("Could not delete temporary file"));
    untrackTempFile(sid, tempPath);
    // A failure in mid-stream leaves part of the body unread; after a size mismatch it may already
    // be consumed.
    if (!request->body->isFullyConsumed())
        request->body->cancel();
    const UploadErrorInfo info = uploadErrorInfo(failure);
    // If the session was cancelled meanwhile, marked only gets an error: no status changes and
    // onUploadDone has nothing to do. The sender is still answered with the original failure, not
    // with marked.error.
    FileUpdateResult marked;
    {
        co_await m_queue.lock();
        SerialQueue::Releaser releaser(m_queue);
        const std::optional<ReceiveSessionState> current = currentSession();
        if (!current || current->sessionId != sid || current->status != SessionStatus::sending)
            marked.error = sessionInvalid(500, QStringLiteral("Server is in invalid state"));
        else if (!current->files.contains(fid))
            marked.error = invalidToken();
        else
            marked = updateFile(*current, fid, FileStatus::failed, std::nullopt, info.detail);
    }
    if (!self)
        throw std::runtime_error("Receive controller is gone");
    if (!marked.error && m_deps.progress)
        m_deps.progress->setFileStatus(sid, fid, FileStatus::failed);
    addNetworkLog(QStringLiteral("[TCP] Failed to save file ") + offeredName + QStringLiteral(": ")
        + escapeForLog(info.detail));
    // A failed file also counts as done, so a failure of the last file ends the session just as a
    // success does.
    co_await onUploadDone(marked.finished);
    co_return jsonResponse(500, std::nullopt, info.detail, info.code);
}

} // namespace parcelo
