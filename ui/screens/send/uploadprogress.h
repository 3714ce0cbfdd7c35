#pragma once

#include "core/records/sendsessionstate.h"
#include "transfer/progress/transferprogress.h"
#include "transfer/send/transferprofile.h"
#include "ui/shell/transfer/transferprogressinfo.h"

#include <QMap>
#include <optional>

namespace parcelo {

// The send session of the device at ip: the first in map order whose target has that
// address; none when no session targets it (a device that came back under a new address
// shows idle).
const SendSessionState *sessionForDevice(
    const QMap<QString, SendSessionState> &sessions, const QString &ip);

// A running upload as its device card shows it: over the files that got a token and were
// not skipped, with the progress record of the session when there is one. None while no
// file counts (no session, or the receiver has not answered). The bytes surely done leave
// out the chunk in flight of each file being sent: the upload workers' chunk size.
std::optional<TransferProgressInfo> uploadProgressInfo(const SendSessionState &session,
    const TransferProgress *progress, const TransferProfile &profile);

} // namespace parcelo
