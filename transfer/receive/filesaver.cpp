#include "transfer/receive/filesaver.h"

#include "core/log/logger.h"
#include "transfer/receive/filesystemerror.h"
#include "transfer/receive/targetfolder.h"
#include "transfer/receive/uploaderrors.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace parcelo {

namespace {

// Writes go straight to the kernel through the descriptor, so the file holds no user-space
// buffer that would need flushing; the result of every write and of close is checked.
class TempFile
{
public:
    TempFile(QString path, const TargetFolder *folder)
        : m_path(std::move(path))
    {
        if (folder) {
            m_fd = folder->createFile(QFileInfo(m_path).fileName());
            return;
        }
        // O_EXCL: the name is fresh, so anything already there (a planted link) is refused.
        m_fd = ::open(
            QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw FileSystemError::fromErrno(QStringLiteral("Cannot open file"), m_path, errno);
    }
    ~TempFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    void write(const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw FileSystemError::fromErrno(
                    QStringLiteral("Cannot write to file"), m_path, errno);
            }
            data += n;
            size -= n;
        }
    }

    void close()
    {
        const int fd = std::exchange(m_fd, -1);
        // Some file systems report a full device only here.
        if (::close(fd) != 0 && errno != EINTR)
            throw FileSystemError::fromErrno(QStringLiteral("Cannot close file"), m_path, errno);
    }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace

bool deleteFileQuietly(const QString &path, const QString &loggerName, const QString &warningText)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    const int error = errno;
    Logger(loggerName)
        .warning(warningText,
            FileSystemError::fromErrno(QStringLiteral("Cannot delete file"), path, error)
                .describe());
    return false;
}

namespace {

// A block of at least this size is written on a writer thread: the event loop goes on
// reading and decrypting the next blocks while the kernel copies this one into the file,
// instead of doing both in turn. Smaller writes (a small file whole, the rest of a larger
// one) cost less than the hand-over.
constexpr qint64 kWriterThreadBytes = 256 * 1024;
// At most this much of one upload waits for its writer thread: the reading side goes on
// through a slow write of the kernel, and memory stays bounded per upload.
constexpr qint64 kMaxQueuedWriteBytes = 4 * 1024 * 1024;

// The writer threads of all uploads. Kept apart from the global pool: slow local work there
// (listing a dropped folder tree) must not hold up a body.
QThreadPool &writerThreads()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(4);
        pool.setObjectName(QStringLiteral("Body writers"));
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

// The blocks of one upload on their way to its file, in order: the loop queues them, and a
// writer thread writes one block per turn (so that uploads share the threads), always one
// at a time for this file. Shared with the writer thread, so that a reader torn down while
// a write runs leaves neither the file nor a block freed under it. A failed write stops the
// queue; the loop learns of it at its next call and throws it there, as if written there.
class WriteQueue : public std::enable_shared_from_this<WriteQueue>
{
public:
    explicit WriteQueue(std::shared_ptr<TempFile> file)
        : m_file(std::move(file))
    {
    }

    // Throws the failure of an earlier write, if any.
    void submit(QByteArray block)
    {
        bool start = false;
        {
            std::lock_guard lock(m_mutex);
            rethrowLocked();
            m_queuedBytes += block.size();
            m_pending.push_back(std::move(block));
            start = !std::exchange(m_scheduled, true);
        }
        if (start)
            schedule();
    }

    // Nothing while at most `bytes` wait (or a write failed); else a future that ends once
    // that holds.
    std::optional<QFuture<void>> waitUntilAtMost(qint64 bytes)
    {
        std::lock_guard lock(m_mutex);
        if (m_queuedBytes <= bytes || m_failure)
            return std::nullopt;
        if (m_wakeup)
            m_wakeup->finish(); // an older waiter looks again
        m_wakeup = std::make_shared<QPromise<void>>();
        m_wakeup->start();
        m_wakeBelow = bytes;
        return m_wakeup->future();
    }

    void rethrow()
    {
        std::lock_guard lock(m_mutex);
        rethrowLocked();
    }

    // A block that has been written, to be filled again; null when there is none.
    QByteArray takeWritten()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_written, QByteArray());
    }

    // Blocks not yet written are dropped; a write in progress ends on its own (and
    // waitUntilAtMost(0) waits for it).
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_pending.clear();
        m_queuedBytes = m_writing;
    }

private:
    void rethrowLocked()
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    void schedule()
    {
        writerThreads().start([self = shared_from_this()] { self->writeOne(); });
    }

    void writeOne()
    {
        QByteArray block;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty() || m_stopped || m_failure) {
                m_scheduled = false;
                wakeLocked();
                return;
            }
            block = std::move(m_pending.front());
            m_pending.pop_front();
            m_writing = block.size();
        }
        std::exception_ptr failure;
        try {
            m_file->write(block.constData(), block.size());
        } catch (...) {
            failure = std::current_exception();
        }
        bool more = false;
        {
            std::lock_guard lock(m_mutex);
            m_writing = 0;
            m_queuedBytes -= block.size(); // after stop(): only this block was left
            if (failure) {
                m_failure = failure;
                m_pending.clear();
                m_queuedBytes = 0;
            } else {
                m_written = std::move(block);
            }
            more = !m_pending.empty() && !m_failure && !m_stopped;
            m_scheduled = more;
            wakeLocked();
        }
        if (more)
            schedule();
    }

    void wakeLocked()
    {
        if (m_wakeup && (m_queuedBytes <= m_wakeBelow || m_failure || !m_scheduled)) {
            m_wakeup->finish();
            m_wakeup.reset();
        }
    }

    const std::shared_ptr<TempFile> m_file;
    std::mutex m_mutex;
    std::deque<QByteArray> m_pending;
    QByteArray m_written;
    qint64 m_queuedBytes = 0; // waiting or being written
    qint64 m_writing = 0;
    bool m_scheduled = false; // a turn of the writer is queued or running
    bool m_stopped = false;
    std::exception_ptr m_failure;
    std::shared_ptr<QPromise<void>> m_wakeup;
    qint64 m_wakeBelow = 0;
};

} // namespace

QCoro::Task<std::optional<QByteArray>> nextBodyChunk(HttpRequestPtr request)
{
    // The body wakes its reader through its own one-shot awaiter, once per block.
    co_return co_await request->body->read();
}

namespace {

// The writing half of streamToFile as an object, not a lambda: g++ 12 can leave a lambda
// that captures coroutine locals by reference pointing at stale copies after a suspension.
class BlockWriter
{
public:
    BlockWriter(const QString &path, StreamOptions options)
        : m_file(std::make_shared<TempFile>(path, options.folder.get()))
        , m_queue(std::make_shared<WriteQueue>(m_file))
        , m_options(std::move(options))
    {
        m_stopwatch.start();
    }
    ~BlockWriter() { m_queue->stop(); }

    // Writes the block, a large one through the writer thread: this waits only while too
    // much is queued there.
    QCoro::Task<> write(QByteArray block)
    {
        checkCanceled();
        const qint64 size = block.size();
        if (size >= kWriterThreadBytes) {
            m_queue->submit(std::move(block));
            co_await waitForQueue(kMaxQueuedWriteBytes - kWriterThreadBytes);
        } else {
            // After what is queued: the file takes its bytes in order.
            co_await waitForQueue(0);
            m_file->write(block.constData(), size);
        }
        m_written += size;
        checkCanceled();
        if (m_stopwatch.elapsed() >= kWriteBatchIntervalMs) {
            m_stopwatch.restart();
            if (m_options.progress)
                m_options.progress(m_written);
        }
    }

    // A block the writer thread is done with, or null.
    QByteArray takeWritten() { return m_queue->takeWritten(); }

    QCoro::Task<> finish()
    {
        co_await waitForQueue(0);
        m_file->close();
        if (m_options.progress)
            m_options.progress(m_written);
    }

    // After a failure: nothing more is written, and the write in progress has ended.
    QCoro::Task<> abandon()
    {
        m_queue->stop();
        std::optional<QFuture<void>> done;
        while ((done = m_queue->waitUntilAtMost(0)))
            co_await *done;
    }

    bool batchIntervalPassed() const { return m_stopwatch.elapsed() >= kWriteBatchIntervalMs; }
    qint64 written() const { return m_written; }

private:
    QCoro::Task<> waitForQueue(qint64 bytes)
    {
        std::optional<QFuture<void>> room;
        while ((room = m_queue->waitUntilAtMost(bytes)))
            co_await *room;
        m_queue->rethrow();
    }

    void checkCanceled() const
    {
        if (m_options.canceled && m_options.canceled())
            throw UploadCanceledSignal();
    }

    std::shared_ptr<TempFile> m_file;
    std::shared_ptr<WriteQueue> m_queue;
    StreamOptions m_options;
    QElapsedTimer m_stopwatch;
    qint64 m_written = 0;
};

} // namespace

QCoro::Task<qint64> streamToFile(QString tempPath, StreamOptions options, HttpRequestPtr request)
{
    std::exception_ptr failure;
    qint64 written = 0;
    const qint64 expected = options.expectedSize;
    const std::shared_ptr<TargetFolder> folder = options.folder;
    std::optional<BlockWriter> writer;
    try {
        writer.emplace(tempPath, std::move(options));
        QByteArray buffer;
        qint64 received = 0;
        // Assigned, not declared in the loop: g++ 12 mishandles a co_await that initialises a
        // variable declared inside a loop body.
        std::optional<QByteArray> chunk;
        for (;;) {
            chunk = co_await nextBodyChunk(request);
            if (!chunk)
                break;
            received += chunk->size();
            if (received > expected) {
                const qint64 got = std::max<qint64>(
                    received, qint64(request->body->declaredLength().value_or(0)));
                throw UploadException(QString::fromLatin1(uploadcode::kSizeMismatch),
                    QStringLiteral("Size mismatch: expected ") + QString::number(expected)
                        + QStringLiteral(", got ") + QString::number(got));
            }
            if (chunk->size() >= kWriteBatchBytes) {
                // A whole block of the body goes to the file as it is; one the writer is
                // done with goes back to the body to be filled again.
                if (!buffer.isEmpty())
                    co_await writer->write(std::exchange(buffer, QByteArray()));
                co_await writer->write(std::move(*chunk));
                request->body->recycle(writer->takeWritten());
                continue;
            }
            buffer += *chunk;
            if (buffer.size() >= kWriteBatchBytes || writer->batchIntervalPassed())
                co_await writer->write(std::exchange(buffer, QByteArray()));
        }
        if (!buffer.isEmpty())
            co_await writer->write(std::exchange(buffer, QByteArray()));
        co_await writer->finish();
        written = writer->written();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only a file this call made is removed (a name that was taken is left alone), and
        // only once no write to it is under way.
        if (writer) {
            co_await writer->abandon();
            writer.reset();
            if (folder)
                folder->remove(QFileInfo(tempPath).fileName());
            else
                deleteFileQuietly(
                    tempPath, QStringLiteral("FileSaver"), QStringLiteral("Could not delete file"));
        }
        std::rethrow_exception(failure);
    }
    co_return written;
}

void moveIntoPlace(const QString &targetPath, bool overwrite, const QString &tempPath)
{
    const QByteArray from = QFile::encodeName(tempPath);
    const QByteArray to = QFile::encodeName(targetPath);
    if (overwrite) {
        // One rename replaces the old file atomically: no moment without a file under the
        // name, and no backup copy that a sweep of temporary names could delete.
        if (::rename(from.constData(), to.constData()) != 0)
            throw FileSystemError::fromErrno(
                QStringLiteral("Cannot rename file"), targetPath, errno);
        return;
    }
    int result
        = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames: a hard link fails just the same on a
        // taken name.
        result = ::link(from.constData(), to.constData());
        if (result == 0)
            ::unlink(from.constData());
    }
    if (result == 0)
        return;
    if (errno == EEXIST)
        throw UploadException(QString::fromLatin1(uploadcode::kWriteFailed),
            QStringLiteral("Destination already exists: ") + targetPath);
    throw FileSystemError::fromErrno(QStringLiteral("Cannot rename file"), targetPath, errno);
}

void moveIntoPlace(
    const TargetFolder &folder, const QString &targetName, bool overwrite, const QString &tempName)
{
    const QByteArray from = QFile::encodeName(tempName);
    const QByteArray to = QFile::encodeName(targetName);
    const QString targetPath = folder.path() + u'/' + targetName;
    const int fd = folder.descriptor();
    int result
        = ::renameat2(fd, from.constData(), fd, to.constData(), overwrite ? 0 : RENAME_NOREPLACE);
    if (result != 0 && !overwrite && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames: a hard link fails just the same on a
        // taken name.
        result = ::linkat(fd, from.constData(), fd, to.constData(), 0);
        if (result == 0)
            ::unlinkat(fd, from.constData(), 0);
    }
    if (result == 0)
        return;
    if (errno == EEXIST)
        throw UploadException(QString::fromLatin1(uploadcode::kWriteFailed),
            QStringLiteral("Destination already exists: ") + targetPath);
    throw FileSystemError::fromErrno(QStringLiteral("Cannot rename file"), targetPath, errno);
}

} // namespace parcelo
