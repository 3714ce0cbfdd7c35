// What the receiving side does once before the server first accepts uploads.
#include "transfer/receive/leftoversweep.h"
#include "transfer/receive/receivecontroller.h"

namespace parcelo {

QCoro::Task<> ReceiveController::prepareToServe()
{
    // A process killed during an upload leaves its hidden temporary file; no session of
    // this process can own one yet, so every such name in the receive folder is a leftover.
    if (m_leftoversSwept || m_deps.destinationDirectory.isEmpty())
        co_return;
    m_leftoversSwept = true;
    const int deleted = sweepLeftoverUploads(m_deps.destinationDirectory);
    if (deleted > 0)
        m_logger.info(QStringLiteral("Removed %1 unfinished upload file(s) left by an earlier run")
                          .arg(deleted));
}

} // namespace parcelo
