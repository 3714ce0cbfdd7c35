/*
 * Pairs a failed file operation with its errno, sorts the code into a coarse kind, and renders
 * both as text for logs. The kind is fixed at construction, while the system's wording is looked
 * up on demand from the stored code.
 */
#include "transfer/receive/filesystemerror.h"

#include <cerrno>
#include <cstring>

namespace parcelo {

namespace {

FileSystemError::Kind kindOf(std::optional<int> osErrno)
{
    // Without an errno there is nothing to classify, so the error is general, as is any code not
    // listed below.
    if (!osErrno)
        return FileSystemError::Kind::general;
    switch (*osErrno) {
    case ENOENT:
    case ENOTDIR:
        return FileSystemError::Kind::pathNotFound;
    case EEXIST:
    case ENOTEMPTY:
        return FileSystemError::Kind::pathExists;
    case EACCES:
    case EPERM:
    case EROFS:
        return FileSystemError::Kind::accessDenied;
    default:
        return FileSystemError::Kind::general;
    }
}

const char *kindName(FileSystemError::Kind kind)
{
    switch (kind) {
    case FileSystemError::Kind::pathNotFound:
        return "PathNotFoundException";
    case FileSystemError::Kind::pathExists:
        return "PathExistsException";
    case FileSystemError::Kind::accessDenied:
        return "PathAccessException";
    case FileSystemError::Kind::general:
        break;
    }
    return "FileSystemException";
}

} // namespace

// The base class copies the message first, so moving it into the member afterwards is harmless.
FileSystemError::FileSystemError(QString message, QString path, std::optional<int> osErrno)
    : std::runtime_error(message.toStdString())
    , m_kind(kindOf(osErrno))
    , m_message(std::move(message))
    , m_path(std::move(path))
    , m_errno(osErrno)
{
}

FileSystemError FileSystemError::fromErrno(QString message, QString path, int osErrno)
{
    return FileSystemError(std::move(message), std::move(path), osErrno);
}

QString FileSystemError::osMessage() const
{
    // strerror may reuse its buffer, so the text is copied into a QString at once.
    return m_errno ? QString::fromLocal8Bit(std::strerror(*m_errno)) : QString();
}

QString FileSystemError::describe() const
{
    // With ENOENT and path /tmp/a this gives "PathNotFoundException: Cannot open file, path =
    // '/tmp/a' (OS Error: No such file or directory, errno = 2)"; an empty path or absent errno
    // drops its part.
    QString text = QString::fromLatin1(kindName(m_kind)) + QStringLiteral(": ") + m_message;
    if (!m_path.isEmpty())
        text += QStringLiteral(", path = '") + m_path + u'\'';
    if (m_errno)
        text += QStringLiteral(" (OS Error: ") + osMessage() + QStringLiteral(", errno = ")
            + QString::number(*m_errno) + u')';
    return text;
}

bool isDiskFullError(const FileSystemError &error)
{
    if (!error.osErrno())
        return false;
    const int code = *error.osErrno();
    if (code == ENOSPC || code == EDQUOT)
        return true;
    // Fallback for other codes, matched in lower case; it recognises English wording only, so a
    // translated system message does not match.
    const QString message = error.osMessage().toLower();
    return message.contains(QStringLiteral("no space"))
        || message.contains(QStringLiteral("not enough space"))
        || message.contains(QStringLiteral("disk full"));
}

} // namespace parcelo
