/*
 * Turns send sessions into what a device card shows: one function picks a session by its target's
 * address, the other walks that session's files once and sums counts and bytes. Both only read
 * their arguments and keep nothing between calls, so the session pointer points into the caller's
 * map and lasts no longer than its entry there.
 */
#include "ui/screens/send/uploadprogress.h"

#include "ui/shell/transfer/transfertexts.h"

#include <cmath>

namespace parcelo {

const SendSessionState *sessionForDevice(
    const QMap<QString, SendSessionState> &sessions, const QString &ip)
{
    for (auto it = sessions.cbegin(); it != sessions.cend(); ++it) {
        if (it->target.ip == ip)
            return &*it;
    }
    return nullptr;
}

std::optional<TransferProgressInfo> uploadProgressInfo(const SendSessionState &session,
    const TransferProgress *progress, const TransferProfile &profile)
{
    TransferProgressInfo info;
    qint64 transferred = 0;
    qint64 total = 0;
    for (const auto &[id, file] : session.files) {
        if (!file.token || file.status == FileStatus::skipped)
            continue;
        ++info.fileCount;
        const qint64 size = file.file.size;
        qint64 done = std::llround(fileProgressOf(progress, id) * double(size));
        transferred += done;
        total += size;
        if (file.status == FileStatus::sending) {
            ++info.sendingCount;
            if (info.currentFileName.isEmpty())
                info.currentFileName = file.file.fileName;
            // With 10 MB done and a 4 MB chunk, 6 MB count as confirmed; the clamp keeps a file
            // still in its first chunk at 0 instead of below it.
            done = std::max<qint64>(0, done - chunkSizeFor(profile, size));
        } else if (file.status == FileStatus::finished || file.status == FileStatus::failed) {
            ++info.doneCount;
        }
        info.confirmedBytes += done;
    }
    if (info.fileCount == 0)
        return std::nullopt;
    // The record's totals win over the sums made here, while confirmedBytes comes from the
    // per-file sums in either case.
    info.transferredBytes = progress ? progress->transferredBytes : transferred;
    info.totalBytes = progress ? progress->totalBytes : total;
    info.startTime = session.startTime;
    info.direction = TransferDirection::upload;
    return info;
}

} // namespace parcelo
