#pragma once

#include "core/records/enumnames.h"

namespace parcelo {

// The state of a transfer session. Compared for identity only; has no JSON form.
enum class SessionStatus {
    waiting = 0, // the sender waits for the answer to its pre-upload request
    sending = 1, // files are moving; a receive session starts here
    finished = 2, // every file ended without error
    finishedWithErrors = 3, // at least one file, or the negotiation, failed
    canceledBySender = 4,
    canceledByReceiver = 5, // also a receive session that timed out
};

template <> struct EnumNames<SessionStatus>
{
    static constexpr const char *typeName = "SessionStatus";
    static constexpr std::array<const char *, 6> names {"waiting", "sending", "finished",
        "finishedWithErrors", "canceledBySender", "canceledByReceiver"};
};

} // namespace parcelo
