#pragma once

#include "core/records/devicetype.h"
#include "ui/shell/transfer/transferprogressinfo.h"

#include <QString>
#include <optional>

namespace parcelo {

struct UiServices;

// The transfer coming in, as the Inbox's card shows it: the sender (named as the user
// named the paired device) and the progress record every device card draws.
struct InboxIncoming
{
    QString sessionId;
    QString name;
    QString ip;
    QString deviceModel; // "" when the sender gave none
    DeviceType deviceType = DeviceType::unknown;
    bool sending = false; // the files are coming (not waiting for an answer or done)
    TransferProgressInfo progress;

    bool operator==(const InboxIncoming &) const = default;
};

// The current receive session as a card, or nothing while none runs.
std::optional<InboxIncoming> incomingTransfer(const UiServices &services);

} // namespace parcelo
