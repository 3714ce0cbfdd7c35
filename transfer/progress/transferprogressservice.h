#pragma once

#include "core/state/statenotifier.h"
#include "transfer/progress/transferprogress.h"

#include <QHash>
#include <QString>
#include <memory>

namespace parcelo {

class WakeLock;

using TransferProgressMap = std::shared_ptr<const QHash<QString, TransferProgress>>;

// The progress of every transfer session in flight, by session id. The wake lock is held
// from the first entry until the last one is removed.
class TransferProgressService : public StateNotifier<TransferProgressMap>
{
public:
    explicit TransferProgressService(WakeLock *wakeLock = nullptr);

    // Nothing for an empty map.
    void setFileSizes(const QString &sessionId, const QHash<QString, qint64> &sizes);
    // The fraction is clamped to 0.0 .. 1.0.
    void setFileProgress(const QString &sessionId, const QString &fileId, double fraction);
    // Records finished or failed; other statuses are ignored.
    void setFileStatus(const QString &sessionId, const QString &fileId, FileStatus status);
    void removeSession(const QString &sessionId);

    TransferProgress progressOf(const QString &sessionId) const;

private:
    void holdWakeLock();
    void publish(const QString &sessionId, const TransferProgress &progress);

    WakeLock *m_wakeLock;
};

} // namespace parcelo
