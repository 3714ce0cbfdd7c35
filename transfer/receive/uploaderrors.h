#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace parcelo {

// Codes of the upload route's error answers, sent in the "code" key.
namespace uploadcode {
inline constexpr char kBadRequest[] = "BAD_REQUEST";
inline constexpr char kSessionInvalid[] = "SESSION_INVALID";
inline constexpr char kTokenInvalid[] = "TOKEN_INVALID";
inline constexpr char kSizeMismatch[] = "SIZE_MISMATCH";
inline constexpr char kWriteFailed[] = "WRITE_FAILED";
inline constexpr char kDiskFull[] = "DISK_FULL";
} // namespace uploadcode

// A known failure of one uploaded file.
class UploadException : public std::runtime_error
{
public:
    UploadException(QString code, QString message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code))
        , m_message(std::move(message))
    {
    }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }

private:
    QString m_code;
    QString m_message;
};

// The session stopped receiving while a file was being written.
class UploadCanceledSignal : public std::runtime_error
{
public:
    UploadCanceledSignal()
        : std::runtime_error("Upload canceled")
    {
    }
};

struct UploadErrorInfo
{
    QString code;
    QString detail;
};

UploadErrorInfo uploadErrorInfo(std::exception_ptr error);

} // namespace parcelo
