/*
 * Builds the texts of the JSON decode and encode exceptions; a decode error joins record name,
 * keys and reason, as in "Failed to decode Device, port: expected text", and also keeps those
 * three parts unaltered.
 */
#include "core/json/jsondecodeerror.h"

namespace parcelo {
namespace {

// Keys come from peers: keep the error text on one line and of bounded size.
constexpr qsizetype kMaxKeyInMessage = 64;

QString printableKey(const QString &key)
{
    QString out;
    const QString shown = key.size() > kMaxKeyInMessage ? key.left(kMaxKeyInMessage) : key;
    for (const QChar c : shown) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (key.size() > kMaxKeyInMessage)
        out += QStringLiteral("...");
    return out;
}

std::string buildMessage(
    const QString &recordName, const QStringList &keyPath, const QString &reason)
{
    QStringList parts {recordName};
    for (const QString &key : keyPath)
        parts << printableKey(key);
    const QString text = QStringLiteral("Failed to decode %1: %2").arg(parts.join(u", "), reason);
    return text.toStdString();
}

} // namespace

// The base class is initialised first, so the message is built before the parameters are moved
// into the members.
JsonDecodeError::JsonDecodeError(QString recordName, QStringList keyPath, QString reason)
    : std::runtime_error(buildMessage(recordName, keyPath, reason))
    , m_recordName(std::move(recordName))
    , m_keyPath(std::move(keyPath))
    , m_reason(std::move(reason))
{
}

JsonEncodeError::JsonEncodeError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace parcelo
