#include "core/persistence/storelock.h"

#include "core/persistence/persistenceerror.h"

#include <QByteArray>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace parcelo {

namespace {

using namespace std::chrono_literals;

constexpr auto kRetryInterval = 50ms;

[[noreturn]] void failToOpen(const QString &path, int error)
{
    throw PersistenceError(QStringLiteral("cannot create the lock file %1: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(error)))
                               .toStdString());
}

} // namespace

StoreLock::StoreLock(QString path, int fd)
    : m_path(std::move(path))
    , m_fd(fd)
{
}

StoreLock::~StoreLock()
{
    ::close(m_fd); // drops the lock
}

std::unique_ptr<StoreLock> StoreLock::take(const QString &path, std::chrono::milliseconds timeout)
{
    const QByteArray name = QFile::encodeName(path);
    // Close-on-exec: a program started from here (a file opened with its application) must
    // not keep the lock alive after this process ended.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        failToOpen(path, errno);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            break;
        const int error = errno;
        if (error != EWOULDBLOCK && error != EINTR) {
            ::close(fd);
            failToOpen(path, error);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return nullptr;
        }
        QThread::msleep(std::chrono::milliseconds(kRetryInterval).count());
    }
    // Who holds it, for the message of a start that finds it taken. Not needed for the
    // lock itself, so a failed write changes nothing.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) < 0) {
        // Only the message loses the process id.
    }
    return std::unique_ptr<StoreLock>(new StoreLock(path, fd));
}

qint64 StoreLock::holderOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 pid = file.read(32).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

} // namespace parcelo
