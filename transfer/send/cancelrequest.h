#pragma once

#include "core/records/device.h"
#include "net/http/peerhttprequest.h"

#include <QString>
#include <optional>

namespace parcelo {

// POST /cancel to a peer of a session, on that peer's certificate: the sender's cancel to
// the receiver, and the receiver's to the sender. sessionId is the id the peer knows the
// session by; without one the query is left out.
PeerHttpRequest cancelRequest(const Device &peer, const std::optional<QString> &sessionId);

} // namespace parcelo
