/*
 * Reads a path into a selected file's record, and finds a name not yet taken in a folder. Failures
 * leave both functions as FileSystemError.
 */
#include "transfer/selection/crossfileconverters.h"

#include "core/records/filekinds.h"
#include "transfer/receive/filesystemerror.h"
#include "transfer/receive/receivepaths.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>

namespace parcelo {

QCoro::Task<CrossFile> crossFileFromPath(QString path)
{
    struct stat info
    {
    };
    const QByteArray native = QFile::encodeName(path);
    // stat follows symbolic links, so a link to a file gets the size of its target, while the name
    // comes from the path given.
    if (::stat(native.constData(), &info) != 0)
        throw FileSystemError::fromErrno(QStringLiteral("Cannot read file"), path, errno);
    if (S_ISDIR(info.st_mode))
        throw FileSystemError(QStringLiteral("Is a directory"), path, EISDIR);
    CrossFile file;
    file.name = baseName(path);
    file.fileType = fileTypeFromName(file.name);
    file.size = qint64(info.st_size);
    file.path = path;
    co_return file;
}

QString availablePathInDirectory(const QString &directory, const QString &name)
{
    if (!QDir().mkpath(directory))
        throw FileSystemError(QStringLiteral("Cannot create directory"), directory);
    const QDir dir(directory);
    // Attempt 1 tries the name unchanged, attempt 2 numberedFileName(name, 2), and so on through
    // kMaxNameAttempts. Nothing is created at the returned path.
    for (int n = 1; n <= kMaxNameAttempts; ++n) {
        const QString candidate = dir.filePath(n == 1 ? name : numberedFileName(name, n));
        if (!entryExists(candidate))
            return candidate;
    }
    throw FileSystemError(
        QStringLiteral("Could not find an available file name after 10000 attempts"),
        dir.filePath(name));
}

} // namespace parcelo
