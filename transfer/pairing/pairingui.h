#pragma once

#include "core/records/favoritedevice.h"
#include "transfer/send/transfernotice.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace parcelo {

// What pairing asks of the screens (both sides). While the root navigator is not mounted
// (isViewPresent false) notices are skipped and no sheet or page is shown.
class PairingUi
{
public:
    virtual ~PairingUi() = default;

    virtual bool isViewPresent() const = 0;
    virtual void showNotice(TransferNotice notice) = 0;

    // Requester: "Pair with {alias}?"; true only when the user sends the request.
    virtual QCoro::Task<bool> confirmPairingRequest(QString alias) = 0;

    // Peer: brings the window forward unless it is visible, not minimised and focused.
    virtual void bringWindowForward() = 0;
    // Peer: shows the full-screen pairing request page for the candidate and completes
    // when the page has closed. The page answers through PairingService::approve or
    // PairingService::answerPairingRequest before it closes.
    virtual QCoro::Task<> showPairingRequestPage(FavoriteDevice candidate) = 0;
};

} // namespace parcelo
