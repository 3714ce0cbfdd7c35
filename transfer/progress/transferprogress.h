#pragma once

#include "core/records/filestatus.h"
#include "core/records/orderedmap.h"

#include <QHash>
#include <QString>

namespace parcelo {

// The progress of one transfer session, incoming or outgoing. Replaced as a whole.
struct TransferProgress
{
    QHash<QString, qint64> sizes; // file id -> bytes
    // Changed one file at a time, so held in maps whose change does not copy the others.
    OrderedMap<QString, double> progress; // file id -> fraction 0.0 .. 1.0
    OrderedMap<QString, FileStatus> statuses; // finished and failed only
    qint64 totalBytes = 0;
    qint64 transferredBytes = 0;

    bool operator==(const TransferProgress &) const = default;
};

} // namespace parcelo
