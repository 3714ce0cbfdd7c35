/*
 * Keeps totals by taking a file's old state out and putting its new one in: going from sending to
 * finished lowers m_open and raises m_finished.
 */
#include "transfer/receive/receivefiletally.h"

namespace parcelo {

void ReceiveFileTally::follow(const ReceiveSessionState &session)
{
    if (session.sessionId == m_sessionId && !m_sessionId.isEmpty())
        return;
    m_sessionId = session.sessionId;
    m_reserved.clear();
    m_open = m_finished = m_failed = 0;
    for (const auto &[id, file] : session.files)
        count(file, 1);
}

void ReceiveFileTally::update(const ReceivingFile &before, const ReceivingFile &after)
{
    // Removal comes first: with an unchanged path, the reverse order would drop it from
    // m_reserved.
    count(before, -1);
    count(after, 1);
}

void ReceiveFileTally::count(const ReceivingFile &file, int sign)
{
    if (file.path) {
        if (sign > 0)
            m_reserved.insert(*file.path);
        else
            m_reserved.remove(*file.path);
    }
    switch (file.status) {
    case FileStatus::queue:
    case FileStatus::sending:
        m_open += sign;
        break;
    case FileStatus::finished:
        m_finished += sign;
        break;
    case FileStatus::failed:
        m_failed += sign;
        break;
    // Counted nowhere, so a skipped file does not hold up allDone().
    case FileStatus::skipped:
        break;
    }
}

} // namespace parcelo
