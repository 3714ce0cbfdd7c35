#pragma once

#include "core/records/filestatus.h"

#include <QList>
#include <QString>
#include <optional>

namespace parcelo {

// One file as the "[STATS]" line counts it. Skipped files are not counted in the totals.
struct TransferStatsItem
{
    qint64 size = 0;
    FileStatus status = FileStatus::queue;
    bool counted = true;
};

// The "[STATS]" network-log line of a finished or cancelled transfer session.
QString formatStatsLine(const QString &alias, const QString &direction, qint64 endTimeMs,
    std::optional<qint64> startTimeMs, const QList<TransferStatsItem> &items,
    const QString &resultCode);

// "1023 B", "1.0 KiB", ..., at most GiB.
QString formatByteSize(qint64 bytes);

} // namespace parcelo
