#pragma once

#include "core/records/receivesessionstate.h"

#include <QSet>
#include <QString>

namespace parcelo {

// What the upload steps ask of the incoming session's files, kept up to date as the files
// change instead of walking all of them for every upload: the paths they reserve and how
// many are still open, finished or failed. Built from a session the first time that
// session is seen; every later change of a file's status or path goes through update().
class ReceiveFileTally
{
public:
    // Rebuilds from the session when it is not the one tallied.
    void follow(const ReceiveSessionState &session);
    // One file changed from before to after.
    void update(const ReceivingFile &before, const ReceivingFile &after);

    const QSet<QString> &reservedPaths() const { return m_reserved; }
    bool allDone() const { return m_open == 0; }
    int finishedCount() const { return m_finished; }
    int failedCount() const { return m_failed; }

private:
    void count(const ReceivingFile &file, int sign);

    QString m_sessionId;
    QSet<QString> m_reserved;
    int m_open = 0;
    int m_finished = 0;
    int m_failed = 0;
};

} // namespace parcelo
