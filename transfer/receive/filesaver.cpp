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
#include <exception>
#include <fcntl.h>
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
// reading and decrypting the next block while the kernel copies this one into the file,
// instead of doing both in turn. Smaller writes (a small file whole, the rest of a larger
// one) cost less than the hand-over.
constexpr qint64 kWriterThreadBytes = 256 * 1024;

// The writer threads of all uploads; one upload has at most one write in flight, so its
// blocks reach the file in order. Kept apart from the global pool: slow local work there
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

// One write handed to a writer thread. Shared with the thread, so that a reader torn down
// while the write runs leaves neither the file nor the block freed under it.
struct ThreadedWrite
{
    std::shared_ptr<TempFile> file;
    QByteArray block;
    std::exception_ptr failure;
};

// Writes the block on a writer thread and hands it back (to be filled again) once it is in
// the file; a failure of the write is thrown here, on the loop, as if written here.
QCoro::Task<QByteArray> writeOnWriterThread(std::shared_ptr<TempFile> file, QByteArray block)
{
    auto job = std::make_shared<ThreadedWrite>();
    job->file = std::move(file);
    job->block = std::move(block);
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    writerThreads().start([job, promise] {
        try {
            job->file->write(job->block.constData(), job->block.size());
        } catch (...) {
            job->failure = std::current_exception();
        }
        promise->finish();
    });
    co_await done;
    if (job->failure)
        std::rethrow_exception(job->failure);
    co_return std::move(job->block);
}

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
        , m_options(std::move(options))
    {
        m_stopwatch.start();
    }

    // Writes the block (a large one on a writer thread) and hands it back to be reused.
    QCoro::Task<QByteArray> write(QByteArray block)
    {
        checkCanceled();
        if (block.size() >= kWriterThreadBytes)
            block = co_await writeOnWriterThread(m_file, std::move(block));
        else
            m_file->write(block.constData(), block.size());
        m_written += block.size();
        checkCanceled();
        if (m_stopwatch.elapsed() >= kWriteBatchIntervalMs) {
            m_stopwatch.restart();
            if (m_options.progress)
                m_options.progress(m_written);
        }
        co_return block;
    }

    void finish()
    {
        m_file->close();
        if (m_options.progress)
            m_options.progress(m_written);
    }

    bool batchIntervalPassed() const { return m_stopwatch.elapsed() >= kWriteBatchIntervalMs; }
    qint64 written() const { return m_written; }

private:
    void checkCanceled() const
    {
        if (m_options.canceled && m_options.canceled())
            throw UploadCanceledSignal();
    }

    std::shared_ptr<TempFile> m_file;
    StreamOptions m_options;
    QElapsedTimer m_stopwatch;
    qint64 m_written = 0;
};

} // namespace

QCoro::Task<qint64> streamToFile(QString tempPath, StreamOptions options, HttpRequestPtr request)
{
    std::exception_ptr failure;
    qint64 written = 0;
    bool created = false;
    const qint64 expected = options.expectedSize;
    const std::shared_ptr<TargetFolder> folder = options.folder;
    try {
        BlockWriter writer(tempPath, std::move(options));
        created = true;
        QByteArray buffer;
        qint64 received = 0;
        // Assigned, not declared in the loop: g++ 12 mishandles a co_await that initialises a
        // variable declared inside a loop body.
        std::optional<QByteArray> chunk;
        QByteArray drained;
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
                // A whole block of the body goes to the file as it is, and back to the body
                // to be filled again.
                if (!buffer.isEmpty()) {
                    buffer = co_await writer.write(std::move(buffer));
                    buffer.resize(0); // keeps its allocation
                }
                drained = co_await writer.write(std::move(*chunk));
                request->body->recycle(std::move(drained));
                continue;
            }
            buffer += *chunk;
            if (buffer.size() >= kWriteBatchBytes || writer.batchIntervalPassed()) {
                buffer = co_await writer.write(std::move(buffer));
                buffer.resize(0);
            }
        }
        if (!buffer.isEmpty())
            buffer = co_await writer.write(std::move(buffer));
        writer.finish();
        written = writer.written();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Only a file this call made is removed; a name that was taken is left alone.
        if (created && folder)
            folder->remove(QFileInfo(tempPath).fileName());
        else if (created)
            deleteFileQuietly(
                tempPath, QStringLiteral("FileSaver"), QStringLiteral("Could not delete file"));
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
