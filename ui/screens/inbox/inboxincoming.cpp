/*
 * Turns the server's receive session into a plain value for a card, read anew on each call and
 * changing no service. The files are counted first, then the byte totals of a progress record
 * replace the sum of sizes, and last the name of a paired device replaces the alias the sender
 * gave.
 */
#include "ui/screens/inbox/inboxincoming.h"

#include "net/server/serverservice.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "ui/context/uiservices.h"

namespace parcelo {

std::optional<InboxIncoming> incomingTransfer(const UiServices &services)
{
    const std::optional<ServerState> server
        = services.server ? services.server->state() : std::nullopt;
    if (!server || !server->session)
        return std::nullopt;
    const ReceiveSessionState &session = *server->session;
    InboxIncoming incoming;
    incoming.sessionId = session.sessionId;
    incoming.ip = session.sender.ip;
    incoming.deviceModel = session.sender.deviceModel.value_or(QString());
    incoming.deviceType = session.sender.deviceType;
    incoming.sending = session.status == SessionStatus::sending;

    // The counted files: every one that is not skipped.
    TransferProgressInfo &progress = incoming.progress;
    progress.direction = TransferDirection::receive;
    progress.startTime = session.startTime;
    qint64 sizes = 0;
    for (const auto &[id, file] : session.files) {
        Q_UNUSED(id)
        if (file.status == FileStatus::skipped)
            continue;
        // With files of 10, 20 and 40 bytes that are finished, sending and skipped, the loop ends
        // with fileCount 2, doneCount 1, sendingCount 1 and sizes 30.
        ++progress.fileCount;
        sizes += file.file.size;
        // A failed file counts as done too, so doneCount can reach fileCount although not every
        // file arrived.
        if (file.status == FileStatus::finished || file.status == FileStatus::failed)
            ++progress.doneCount;
        if (file.status == FileStatus::sending) {
            ++progress.sendingCount;
            if (progress.currentFileName.isEmpty())
                progress.currentFileName = file.desiredName.value_or(file.file.fileName);
        }
    }
    progress.totalBytes = sizes;
    if (services.transferProgress && services.transferProgress->state()
        && services.transferProgress->state()->contains(session.sessionId)) {
        const TransferProgress record
            = services.transferProgress->state()->value(session.sessionId);
        // The sum of sizes stands only while there is no progress record for this session; a
        // record brings its own total along with the bytes moved so far.
        progress.totalBytes = record.totalBytes;
        progress.transferredBytes = record.transferredBytes;
    }
    progress.confirmedBytes = progress.transferredBytes;

    incoming.name = session.sender.alias;
    if (services.favorites && services.favorites->state()) {
        for (const FavoriteDevice &device : *services.favorites->state()) {
            if (device.fingerprint == session.sender.fingerprint) {
                incoming.name = device.editedAlias.value_or(device.alias);
                break;
            }
        }
    }
    return incoming;
}

} // namespace parcelo
