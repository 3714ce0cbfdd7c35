#pragma once

#include "transfer/pairing/pairingui.h"
#include "transfer/receive/receiveui.h"
#include "transfer/send/sendui.h"

namespace parcelo {

class PairingService;

// Everything the transfer services ask of the screens, as one object: sending, pairing
// (both sides) and receiving.
class TransferUi : public SendUi, public PairingUi, public ReceiveUi
{
public:
    // The pairing request page answers through the pairing service; the container hands
    // it in once the service exists.
    virtual void setPairingService(PairingService *pairing) = 0;
};

} // namespace parcelo
