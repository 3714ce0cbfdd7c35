/*
 * Reaches folders below a receive folder one level at a time and holds them as file descriptors
 * instead of paths. ReceiveFolders keeps the root open and hands out folders reached from it
 * through openBelow, which makes missing levels on the way. Entries are then tested, created and
 * removed relative to the held descriptor, so a folder swapped on disk later does not redirect
 * them. A TargetFolder owns its descriptor and closes it when the last shared pointer goes.
 */
#include "transfer/receive/targetfolder.h"

#include "transfer/receive/filesystemerror.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parcelo {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

TargetFolder::TargetFolder(int fd, QString path)
    : m_fd(fd)
    , m_path(std::move(path))
{
}

TargetFolder::~TargetFolder()
{
    ::close(m_fd);
}

std::shared_ptr<TargetFolder> TargetFolder::openRoot(const QString &root)
{
    const QString base = QDir::cleanPath(root);
    // The receive folder itself may be a link the user made; below it nothing may be.
    int fd = ::open(QFile::encodeName(base).constData(), kFolderFlags);
    // Only a missing folder is created, parents included; any other error is reported as it is.
    if (fd < 0 && errno == ENOENT && QDir().mkpath(base))
        fd = ::open(QFile::encodeName(base).constData(), kFolderFlags);
    if (fd < 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot open folder"), base, errno);
    return std::shared_ptr<TargetFolder>(new TargetFolder(fd, base));
}

std::shared_ptr<TargetFolder> TargetFolder::open(const QString &root, const QString &folder)
{
    const QString base = QDir::cleanPath(root);
    const QString target = QDir::cleanPath(folder);
    // The added slash matters: with base "/r/in", the folder "/r/inbox" is refused.
    if (target != base && !target.startsWith(base + u'/'))
        throw FileSystemError(QStringLiteral("Path leaves the receive folder"), target);
    return openRoot(base)->openBelow(target.mid(base.size()).split(u'/', Qt::SkipEmptyParts));
}

std::shared_ptr<TargetFolder> TargetFolder::openBelow(const QStringList &parts) const
{
    // Starts out borrowed from this object, so the loop closes only descriptors it opened itself.
    int fd = m_fd;
    QString reached = m_path;
    for (const QString &part : parts) {
        reached += u'/' + part;
        const QByteArray name = QFile::encodeName(part);
        int next = ::openat(fd, name.constData(), kFolderFlags | O_NOFOLLOW);
        if (next < 0 && errno == ENOENT && ::mkdirat(fd, name.constData(), 0777) == 0)
            next = ::openat(fd, name.constData(), kFolderFlags | O_NOFOLLOW);
        // Saved first because close may overwrite errno.
        const int error = errno;
        if (fd != m_fd)
            ::close(fd);
        if (next < 0) {
            throw FileSystemError::fromErrno(error == ELOOP || error == ENOTDIR
                    ? QStringLiteral("Not a folder inside the receive folder")
                    : QStringLiteral("Cannot open folder"),
                reached, error);
        }
        fd = next;
    }
    // With no parts the descriptor is duplicated; sharing the number would make two destructors
    // close it.
    if (fd == m_fd) {
        fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            throw FileSystemError::fromErrno(QStringLiteral("Cannot open folder"), m_path, errno);
    }
    return std::shared_ptr<TargetFolder>(new TargetFolder(fd, reached));
}

bool TargetFolder::isGone() const
{
    struct stat info
    {
    };
    // A deleted folder that is still open can be queried, but its link count is 0.
    return ::fstat(m_fd, &info) != 0 || info.st_nlink == 0;
}

bool TargetFolder::hasEntry(const QString &name) const
{
    struct stat info
    {
    };
    // Links are not followed, so even a dangling one counts as taken.
    return ::fstatat(m_fd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

int TargetFolder::createFile(const QString &name) const
{
    // O_EXCL: the name is fresh, so anything already there (a planted link) is refused.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileSystemError::fromErrno(
            QStringLiteral("Cannot open file"), m_path + u'/' + name, errno);
    return fd;
}

bool TargetFolder::remove(const QString &name) const
{
    // An entry already gone counts as removed; with flags 0 a folder is never removed.
    return ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT;
}

ReceiveFolders::ReceiveFolders(const QString &root)
    : m_root(QDir::cleanPath(root))
{
}

std::shared_ptr<TargetFolder> ReceiveFolders::heldRoot()
{
    // One fstat instead of resolving the path again: a receive folder deleted during the
    // session is made again, as it would be by a path.
    if (!m_held || m_held->isGone())
        m_held = TargetFolder::openRoot(m_root);
    return m_held;
}

std::shared_ptr<TargetFolder> ReceiveFolders::open(const QString &relativeFolder)
{
    const std::shared_ptr<TargetFolder> root = heldRoot();
    if (relativeFolder.isEmpty())
        return root;
    return root->openBelow(relativeFolder.split(u'/', Qt::SkipEmptyParts));
}

} // namespace parcelo
