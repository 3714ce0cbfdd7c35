/*
 * Tracks file sizes, fractions and outcomes per session in a shared map that is never edited in
 * place. Each change takes a copy of the session's entry, alters it, and swaps in a new map
 * through setState; calls that change nothing return before that. The byte total is kept in step
 * with the fractions, and the map becoming non-empty or empty drives the wake lock.
 */
#include "transfer/progress/transferprogressservice.h"

#include "core/util/saturating.h"
#include "transfer/progress/wakelock.h"

#include <algorithm>
#include <cmath>

namespace parcelo {

namespace {

// The bytes of a file that a fraction of it stands for, never more than the file.
qint64 roundedShare(double fraction, qint64 size)
{
    // The upper bound is raised to 0 for a negative size, since clamp needs ordered bounds; 0.25
    // of 1000 bytes gives 250.
    return std::clamp<qint64>(
        saturatingRound(fraction * double(size)), 0, std::max<qint64>(size, 0));
}

} // namespace

TransferProgressService::TransferProgressService(WakeLock *wakeLock)
    : StateNotifier<TransferProgressMap>(std::make_shared<const QHash<QString, TransferProgress>>())
    , m_wakeLock(wakeLock)
{
}

TransferProgress TransferProgressService::progressOf(const QString &sessionId) const
{
    // An unknown session yields a default, empty progress, which the setters use as the starting
    // point for a new entry.
    return state()->value(sessionId);
}

void TransferProgressService::holdWakeLock()
{
    // Must run before publish: an empty map is what marks the first session. With an empty map the
    // setters' early returns cannot apply, so enabling is followed by an entry.
    if (state()->isEmpty() && m_wakeLock)
        m_wakeLock->enable();
}

void TransferProgressService::publish(const QString &sessionId, const TransferProgress &progress)
{
    // The current map is const and may be held by readers, so the change goes into a copy.
    auto next = std::make_shared<QHash<QString, TransferProgress>>(*state());
    next->insert(sessionId, progress);
    setState(std::move(next));
}

void TransferProgressService::setFileSizes(
    const QString &sessionId, const QHash<QString, qint64> &sizes)
{
    if (sizes.isEmpty())
        return;
    holdWakeLock();
    const TransferProgress current = progressOf(sessionId);
    qint64 total = 0;
    for (qint64 size : sizes)
        total = saturatingAdd(total, size);
    if (state()->contains(sessionId) && current.sizes == sizes && current.totalBytes == total)
        return;
    TransferProgress next;
    next.sizes = sizes;
    next.totalBytes = total;
    qint64 transferred = 0;
    // Shares are recomputed from the new sizes: a file at 0.5 that grows from 100 to 200 bytes
    // goes from 50 to 100. Files missing from the new sizes lose their progress and status.
    for (const auto &[id, fraction] : current.progress) {
        if (!sizes.contains(id))
            continue;
        next.progress.insert(id, fraction);
        transferred = saturatingAdd(transferred, roundedShare(fraction, sizes.value(id)));
    }
    for (const auto &[id, status] : current.statuses) {
        if (sizes.contains(id))
            next.statuses.insert(id, status);
    }
    next.transferredBytes = std::clamp<qint64>(transferred, 0, total);
    publish(sessionId, next);
}

void TransferProgressService::setFileProgress(
    const QString &sessionId, const QString &fileId, double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    holdWakeLock();
    const bool exists = state()->contains(sessionId);
    TransferProgress next = progressOf(sessionId);
    const double *previous = next.progress.find(fileId);
    if (exists && previous && *previous == fraction)
        return;
    // A file without a known size counts as 0 bytes, but its fraction is kept, so a later
    // setFileSizes can count it.
    const qint64 size = next.sizes.value(fileId, 0);
    // Computed before the insert below, which may change the value previous points to. Going from
    // 0.25 to 0.75 of 1000 bytes takes off 250 and adds 750.
    const qint64 oldShare = previous ? roundedShare(*previous, size) : 0;
    next.progress.insert(fileId, fraction);
    // Both shares lie within 0 .. size, so only the addition can leave 64 bits.
    next.transferredBytes = std::clamp<qint64>(
        saturatingAdd(next.transferredBytes - oldShare, roundedShare(fraction, size)), 0,
        next.totalBytes);
    publish(sessionId, next);
}

void TransferProgressService::setFileStatus(
    const QString &sessionId, const QString &fileId, FileStatus status)
{
    if (status != FileStatus::finished && status != FileStatus::failed)
        return;
    TransferProgress next = progressOf(sessionId);
    if (state()->contains(sessionId) && next.statuses.value(fileId, FileStatus::queue) == status
        && next.statuses.contains(fileId))
        return;
    // Only the status changes; a finished file's bytes still come from its last reported fraction.
    next.statuses.insert(fileId, status);
    publish(sessionId, next);
}

void TransferProgressService::removeSession(const QString &sessionId)
{
    if (!state()->contains(sessionId))
        return;
    auto next = std::make_shared<QHash<QString, TransferProgress>>(*state());
    next->remove(sessionId);
    // Read before the move, which leaves next null.
    const bool empty = next->isEmpty();
    setState(std::move(next));
    if (empty && m_wakeLock)
        m_wakeLock->disable();
}

} // namespace parcelo
