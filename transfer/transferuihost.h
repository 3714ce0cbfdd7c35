#pragma once

#include "transfer/pairing/pairinguihost.h"
#include "transfer/receive/receiveuihost.h"
#include "transfer/send/senduihost.h"

namespace parcelo {

class PairingService;

// Everything the transfer services ask of the screens, as one object: sending, pairing
// (both sides) and receiving.
class TransferUiHost : public SendUiHost, public PairingUiHost, public ReceiveUiHost
{
public:
    // The pairing request page answers through the pairing service; the container hands
    // it in once the service exists.
    virtual void setPairingService(PairingService *pairing) = 0;
};

} // namespace parcelo
