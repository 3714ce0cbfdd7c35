/*
 * Latches the cancelled state and signals it once.
 */
#include "core/records/canceltoken.h"

namespace parcelo {

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    // Set before emitting, so a listener that calls cancel() again returns at once.
    m_cancelled = true;
    Q_EMIT cancelled();
}

} // namespace parcelo
