#pragma once

#include "core/records/canceltoken.h"
#include "core/records/device.h"
#include "core/records/orderedmap.h"
#include "core/records/sendingfile.h"
#include "core/records/sessionstatus.h"

#include <QString>
#include <memory>
#include <optional>

namespace parcelo {

// One outgoing transfer. Changes by copy and assign: remoteSessionId, status, files,
// startTime, endTime, errorMessage. sessionId, target and cancelToken are fixed.
struct SendSessionState
{
    QString sessionId; // our random id of the session
    std::optional<QString> remoteSessionId; // the receiver's, from the pre-upload answer
    SessionStatus status = SessionStatus::waiting;
    Device target;
    OrderedMap<QString, SendingFile> files; // by FileDto id, in selection order
    std::optional<qint64> startTime; // ms since the epoch
    std::optional<qint64> endTime; // ms since the epoch
    std::shared_ptr<CancelToken> cancelToken; // compared by identity; may be null
    std::optional<QString> errorMessage;

    bool operator==(const SendSessionState &) const = default;
};

QString toString(const SendSessionState &session);

} // namespace parcelo
