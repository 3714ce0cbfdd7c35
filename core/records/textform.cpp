/*
 * Turns date-times and optional byte strings into their text form, with null for an invalid
 * date-time or absent bytes.
 */
#include "core/records/textform.h"

namespace parcelo {

QString dateTimeText(const QDateTime &value)
{
    if (!value.isValid())
        return QStringLiteral("null");
    QString text = value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (value.timeSpec() == Qt::UTC)
        text += u'Z';
    return text;
}

QString byteLengthText(const std::optional<QByteArray> &bytes)
{
    // Bytes that are present but empty give "0", which keeps them apart from absent ones.
    return bytes ? QString::number(bytes->size()) : QStringLiteral("null");
}

} // namespace parcelo
