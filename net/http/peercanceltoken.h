#pragma once

#include "core/records/canceltoken.h"

namespace parcelo {

// Peer requests are cancelled by the session's own token; this name stays for callers that
// spell it so.
using PeerCancelToken = CancelToken;

} // namespace parcelo
