/*
 * Reads a transfer's progress from a QVariant, which holds either the C++ type, returned as it is,
 * or a script object, which is first unwrapped to a map and then read field by field.
 */
#include "ui/shell/transfer/transferprogressinfo.h"

#include <QJSValue>
#include <QVariantMap>

namespace parcelo {

std::optional<TransferProgressInfo> TransferProgressInfo::fromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<TransferProgressInfo>())
        return value.value<TransferProgressInfo>();
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    // Null and undefined from QML end here, since neither converts to a map.
    if (plain.metaType() != QMetaType::fromType<QVariantMap>())
        return std::nullopt;
    const QVariantMap map = plain.toMap();
    TransferProgressInfo info;
    // A missing key yields an invalid QVariant, which converts to 0, so partial objects are
    // accepted.
    info.totalBytes = map.value(QStringLiteral("totalBytes")).toLongLong();
    info.transferredBytes = map.value(QStringLiteral("transferredBytes")).toLongLong();
    info.confirmedBytes = map.value(QStringLiteral("confirmedBytes")).toLongLong();
    info.fileCount = map.value(QStringLiteral("fileCount")).toInt();
    info.doneCount = map.value(QStringLiteral("doneCount")).toInt();
    info.sendingCount = map.value(QStringLiteral("sendingCount")).toInt();
    const QVariant start = map.value(QStringLiteral("startTime"));
    // Keeps an absent start time apart from 0, which would mean the epoch.
    if (start.isValid() && !start.isNull())
        info.startTime = start.toLongLong();
    info.currentFileName = map.value(QStringLiteral("currentFileName")).toString();
    // Any other direction, or none, keeps the default, upload.
    if (map.value(QStringLiteral("direction")).toString() == u"receive")
        info.direction = TransferDirection::receive;
    return info;
}

} // namespace parcelo
