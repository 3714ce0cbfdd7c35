// The upload half of SendService: workers that stream the granted files and the end of
// the session.
#include "core/async/endofpass.h"
#include "core/async/rundetached.h"
#include "core/log/networklogservice.h"
#include "core/records/apiroute.h"
#include "net/http/requesterrordescription.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/selection/selectedfilesservice.h"
#include "transfer/send/sendservice.h"
#include "transfer/send/sendui.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <cerrno>
#include <coroutine>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace parcelo {

namespace {

// The network stack still holds an aborted upload's body device until its reply is
// deleted on a later turn of the loop, so the device must not go away sooner.
struct DeleteDeviceLater
{
    void operator()(QIODevice *device) const
    {
        if (device)
            device->deleteLater();
    }
};

// Files up to this size are read whole before their upload starts.
constexpr qint64 kSmallFileBytes = 256 * 1024;

// The first size bytes of a local file in one read (fewer when it is shorter now), or
// nothing when it is no plain local path (a resource); error is set when it cannot be read.
std::optional<QByteArray> readSmallFile(const QString &path, qint64 size, QString *error)
{
    if (path.startsWith(u':'))
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("Could not read ") + path + QStringLiteral(": ")
            + qt_error_string(errno);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = QStringLiteral("Could not read ") + path + QStringLiteral(": ")
                + qt_error_string(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break; // shorter than offered: the upload says so when its body runs out
        got += n;
    }
    ::close(fd);
    bytes.truncate(qsizetype(got));
    return bytes;
}

} // namespace

// Requests one worker keeps going at once. The next file's request goes out as soon as the
// last one's body has, while its answer is still on its way: the receiver works on one
// while this side prepares the next, instead of each waiting for the other in turn, which
// is most of the time of a small file. Only one body streams per worker at any time.
constexpr int kUploadsPerWorker = 2;

// The uploads of one worker that have not ended.
struct SendService::UploadWindow
{
    int running = 0;
    bool sending = false; // the last one's request is still going out
    std::coroutine_handle<> waiter;

    void sent()
    {
        if (std::exchange(sending, false))
            wake();
    }
    // The worker looks again at the end of the loop's pass (never from inside a socket's
    // signal).
    void wake()
    {
        if (const auto handle = std::exchange(waiter, {}))
            runAtEndOfPass(nullptr, [handle] { handle.resume(); });
    }

    struct Change
    {
        UploadWindow *window;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { window->waiter = handle; }
        void await_resume() const noexcept { }
    };
    Change change() { return Change {this}; }
};

struct SendService::UploadRun
{
    QString sessionId;
    std::optional<QString> remoteSessionId;
    Device target;
    // The granted files, in session order, by id: a copy of each would be a second list of
    // the session's files for as long as it runs. Each is read from the session at its turn.
    QList<QString> fileIds;
    qsizetype nextIndex = 0;
    TransferProfile profile;
    bool hadErrors = false;
};

QCoro::Task<> SendService::runUploads(QString sessionId, Device target, QList<CrossFile> selection)
{
    QPointer<SendService> self(this);
    auto run = std::make_shared<UploadRun>();
    int workers = 0;
    {
        // Read in place: a copy of the session kept in this frame would hold every file's
        // first state, a second list of the session's files, until the last upload.
        const auto start = state()->constFind(sessionId);
        if (start == state()->cend())
            co_return;
        run->sessionId = sessionId;
        run->remoteSessionId = start->remoteSessionId;
        run->target = target;
        QList<qint64> sizes;
        for (const auto &[id, file] : start->files) {
            if (file.token) {
                run->fileIds.append(id);
                sizes.append(file.file.size);
            }
        }
        run->profile = transferProfileFor(target, m_deps.thisIsDesktop);
        workers = workerCountFor(run->profile, sizes);
    }

    const qint64 startTime = nowMs();
    changeSession(sessionId, [startTime](SendSessionState &s) { s.startTime = startTime; });

    // Tasks start at once; awaiting them one after another waits for all.
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < workers; ++i)
        running.push_back(uploadWorker(run));
    for (QCoro::Task<> &worker : running)
        co_await std::move(worker);
    if (!self)
        co_return;

    if (run->fileIds.isEmpty() && !isSessionActive(sessionId))
        co_return;
    if (!state()->contains(sessionId))
        co_return; // the user cancelled: its "[STATS]" line is written

    const qint64 endTime = nowMs();
    changeSession(sessionId, [endTime](SendSessionState &s) { s.endTime = endTime; });
    const SendSessionState ended = *session(sessionId);

    if (ended.status != SessionStatus::sending) {
        addNetworkLog(QStringLiteral("[TCP] Uploading was canceled"));
        logStats(sessionId, QStringLiteral("canceled"));
        removeSession(sessionId);
        co_return;
    }

    int finished = 0, failed = 0;
    qint64 totalBytes = 0;
    for (const auto &[id, file] : ended.files) {
        if (file.status == FileStatus::finished)
            ++finished;
        else if (file.status == FileStatus::failed)
            ++failed;
        totalBytes += file.file.size;
    }
    const qint64 duration = endTime - ended.startTime.value_or(endTime);
    logStats(sessionId,
        run->hadErrors ? QStringLiteral("finished-with-errors") : QStringLiteral("finished"));
    removeSession(sessionId);

    const bool showSheet = m_deps.settings && m_deps.settings().uploadInfo;
    if (!showSheet) {
        if (failed == 0)
            notify(TransferNoticeKind::uploadedTo, target.alias, finished);
        else
            notify(TransferNoticeKind::failedToUploadTo, target.alias, failed);
    } else if (isViewPresent()) {
        const bool clear = co_await m_deps.ui->showUploadResult(
            target.alias, finished, failed, totalBytes, duration);
        if (!self)
            co_return;
        if (clear && m_deps.selection && m_deps.selection->files() == selection)
            m_deps.selection->clearFiles();
    }
    addNetworkLog(run->hadErrors ? QStringLiteral("[TCP] Uploading finished with errors")
                                 : QStringLiteral("[TCP] Uploading finished successfully"));
}

QCoro::Task<> SendService::uploadWorker(std::shared_ptr<UploadRun> run)
{
    QPointer<SendService> self(this);
    const auto window = std::make_shared<UploadWindow>();
    while (true) {
        co_await yieldToLoop();
        if (!self || !isSessionActive(run->sessionId))
            break;
        if (run->nextIndex >= run->fileIds.size())
            break;
        // The next file starts once this worker's last request has gone out: its answer
        // may still be on its way.
        while (window->sending || window->running >= kUploadsPerWorker)
            co_await window->change();
        if (!self || !isSessionActive(run->sessionId) || run->nextIndex >= run->fileIds.size())
            break;
        const SendingFile *granted
            = state()->constFind(run->sessionId)->files.find(run->fileIds.at(run->nextIndex++));
        if (!granted)
            continue;
        const SendingFile file = *granted;
        ++window->running;
        window->sending = true;
        runDetached(uploadInWindow(run, file, window), m_logger);
    }
    // Done when its uploads are.
    while (window->running > 0)
        co_await window->change();
}

QCoro::Task<> SendService::uploadInWindow(
    std::shared_ptr<UploadRun> run, SendingFile file, std::shared_ptr<UploadWindow> window)
{
    bool failed = false;
    std::exception_ptr error;
    try {
        // Named: g++ 12 destroys a temporary built inside a co_await expression twice.
        const std::function<void()> onSent = [window] { window->sent(); };
        failed = co_await uploadFile(run, file, onSent);
    } catch (...) {
        error = std::current_exception();
    }
    if (failed)
        run->hadErrors = true;
    window->sent();
    --window->running;
    window->wake();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<bool> SendService::uploadFile(
    std::shared_ptr<UploadRun> run, SendingFile file, std::function<void()> onSent)
{
    QPointer<SendService> self(this);
    const QString sessionId = run->sessionId;
    const QString fileId = file.file.id;
    if (!file.token || !isSessionActive(sessionId))
        co_return false;

    const Device &target = run->target;
    if (m_deps.pinPeer)
        m_deps.pinPeer(target);
    addNetworkLog(QStringLiteral("[TCP] Uploading ") + escapeForLog(file.file.fileName)
        + QStringLiteral(" to ") + escapeForLog(target.alias) + QStringLiteral(", ") + target.ip);
    file.status = FileStatus::sending;
    file.errorMessage.reset();
    setFile(sessionId, file);

    // The body is read from the file as the connection takes it, never whole; a small
    // file is read at once, with one read.
    std::unique_ptr<QIODevice, DeleteDeviceLater> body;
    QString error;
    std::optional<QByteArray> small;
    if (file.path && file.file.size <= kSmallFileBytes)
        small = readSmallFile(*file.path, file.file.size, &error);
    if (small) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(*small);
        buffer->open(QIODevice::ReadOnly);
        body.reset(buffer.release());
    } else if (!error.isEmpty()) {
        // could not be opened: reported below
    } else if (file.path) {
        auto source = std::make_unique<QFile>(*file.path);
        if (source->open(QIODevice::ReadOnly))
            body.reset(source.release());
        else
            error = QStringLiteral("Could not read ") + *file.path + QStringLiteral(": ")
                + source->errorString();
    } else if (file.bytes) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(*file.bytes);
        buffer->open(QIODevice::ReadOnly);
        body.reset(buffer.release());
    } else {
        error = QStringLiteral("The file has neither a path nor contents");
    }

    if (body) {
        const SendSessionState *current = findSession(sessionId);
        if (!current || !current->cancelToken || current->cancelToken->isCancelled())
            co_return false;

        PeerHttpRequest request;
        request.method = PeerHttpMethod::Post;
        request.url = url(ApiRoute::upload, target.ip, target.port);
        if (run->remoteSessionId)
            request.query.emplace_back(QStringLiteral("sessionId"), *run->remoteSessionId);
        request.query.emplace_back(QStringLiteral("fileId"), fileId);
        request.query.emplace_back(QStringLiteral("token"), *file.token);
        request.streamBody = body.get();
        request.streamLength = file.file.size;
        request.streamContentType = mimeTypeOf(file.file).toLatin1();
        request.expectedFingerprint = target.fingerprint;
        request.cancelToken = followCancelToken(current->cancelToken);
        request.onSent = std::move(onSent);
        auto stopwatch = std::make_shared<QElapsedTimer>();
        stopwatch->start();
        request.onSendProgress = [self, stopwatch, sessionId, fileId](qint64 sent, qint64 total) {
            if (!self || total <= 0 || stopwatch->elapsed() < kUploadProgressInterval.count())
                return;
            stopwatch->restart();
            if (self->m_deps.progress)
                self->m_deps.progress->setFileProgress(
                    sessionId, fileId, double(sent) / double(total));
        };

        const PeerHttpResult result = co_await m_deps.uploadRequest(std::move(request));
        if (!self)
            co_return false;
        if (result.ok()) {
            if (m_deps.progress)
                m_deps.progress->setFileProgress(sessionId, fileId, 1.0);
        } else {
            if (!isSessionActive(sessionId))
                co_return false; // cancelled: neither failed nor logged
            error = describeRequestError(result);
        }
    }

    if (!error.isEmpty()) {
        if (!isSessionActive(sessionId))
            co_return false;
        addNetworkLog(QStringLiteral("[TCP] Error while uploading ")
            + escapeForLog(file.file.fileName) + QStringLiteral(": ") + escapeForLog(error));
    }
    if (!isSessionActive(sessionId))
        co_return false;
    const bool failed = !error.isEmpty();
    file.status = failed ? FileStatus::failed : FileStatus::finished;
    if (failed)
        file.errorMessage = error;
    setFile(sessionId, file);
    if (m_deps.progress)
        m_deps.progress->setFileStatus(sessionId, fileId, file.status);
    co_return failed;
}

} // namespace parcelo
