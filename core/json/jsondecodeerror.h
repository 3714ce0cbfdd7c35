#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace parcelo {

// A JSON value that cannot become the record asked for. Carries the record name and the
// keys that led to the failing value (for example PreUploadRequestDto, files, <id>, size).
// The text is for logs only: callers answer peers with their own fixed message.
class JsonDecodeError : public std::runtime_error
{
public:
    JsonDecodeError(QString recordName, QStringList keyPath, QString reason);

    const QString &recordName() const { return m_recordName; }
    const QStringList &keyPath() const { return m_keyPath; }
    const QString &reason() const { return m_reason; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QString m_recordName;
    QStringList m_keyPath;
    QString m_reason;
};

// A record that holds a value without a JSON form, or whose codec was never entered.
class JsonEncodeError : public std::runtime_error
{
public:
    explicit JsonEncodeError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace parcelo
