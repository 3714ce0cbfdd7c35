#pragma once

#include "core/records/device.h"
#include "core/records/orderedmap.h"
#include "core/records/receivingfile.h"
#include "core/records/sessionstatus.h"

#include <QString>
#include <optional>

namespace parcelo {

// The incoming transfer (at most one, held by the server state). Changes by copy and
// assign: status, files, startTime, endTime.
struct ReceiveSessionState
{
    QString sessionId; // our random id of the session
    SessionStatus status = SessionStatus::sending;
    Device sender;
    OrderedMap<QString, ReceivingFile> files; // by FileDto id
    std::optional<qint64> startTime; // ms since the epoch, first upload
    std::optional<qint64> endTime; // ms since the epoch
    QString destinationDirectory;
    bool overwriteFiles = false;

    bool operator==(const ReceiveSessionState &) const = default;
};

QString toString(const ReceiveSessionState &session);

} // namespace parcelo
