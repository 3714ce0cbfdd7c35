/*
 * Logs a pairing request and declines it through the pairing service, if there is one. The
 * coroutine has no suspension point, so it runs straight through.
 */
#include "ui/shell/devices/pairingprompts.h"

#include "core/log/logger.h"
#include "transfer/pairing/pairingservice.h"
#include "ui/shell/root/uicontext.h"

namespace parcelo {

QCoro::Task<> showPairingRequestPage(UiContext &ui, FavoriteDevice candidate)
{
    Logger(QStringLiteral("Shell"))
        .info(QStringLiteral("Pairing request from %1 declined: no page to ask on yet")
                  .arg(escapeForLog(candidate.alias)));
    if (PairingService *pairing = ui.services().pairing)
        pairing->answerPairingRequest(false);
    co_return;
}

} // namespace parcelo
