#pragma once

#include "core/records/storedsecuritycontext.h"

#include <QCoro/QCoroTask>
#include <chrono>

namespace parcelo {

// Start-up's single-instance check: the connect (and send) time-out of the loopback request.
inline constexpr std::chrono::milliseconds kShowConnectTimeout {100};
// A running instance answers at once; one that hangs must not hold up this start for long.
inline constexpr std::chrono::milliseconds kShowAnswerTimeout {2000};

// Asks an instance already running on this computer (at 127.0.0.1:port) to show its window.
// True when it answered with a 2xx status; any failure means no other instance runs.
// Any certificate is accepted for this one loopback request.
QCoro::Task<bool> sendShowRequest(int port, StoredSecurityContext identity);

} // namespace parcelo
