#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace parcelo {

// A failed file-system operation with the operating system's reason when there is one.
class FileSystemError : public std::runtime_error
{
public:
    enum class Kind { general, pathNotFound, pathExists, accessDenied };

    FileSystemError(QString message, QString path, std::optional<int> osErrno = std::nullopt);
    static FileSystemError fromErrno(QString message, QString path, int osErrno);

    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }
    const QString &path() const { return m_path; }
    std::optional<int> osErrno() const { return m_errno; }
    QString osMessage() const;
    // Kind, message, path and the system's reason on one line.
    QString describe() const;

private:
    Kind m_kind;
    QString m_message;
    QString m_path;
    std::optional<int> m_errno;
};

// The device or the user's quota is full (ENOSPC, EDQUOT), or the system's message says so.
bool isDiskFullError(const FileSystemError &error);

} // namespace parcelo
