#pragma once

#include "core/records/canceltoken.h"
#include "core/records/device.h"
#include "net/http/peerhttprequest.h"
#include "net/http/peerhttpresult.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>

namespace parcelo {

// Sends one request on one of the peer clients (quick, long-wait or upload). The services
// take these instead of the clients so that tests can answer in-process.
using PeerRequestFn = std::function<QCoro::Task<PeerHttpResult>(PeerHttpRequest)>;

// Pins the device's fingerprint for its address before a request to it.
using PinPeerFn = std::function<void(const Device &)>;

// A request cancel handle that follows a session's cancel token: cancelled at once when the
// session already is, else when it gets cancelled.
std::shared_ptr<PeerCancelToken> followCancelToken(
    const std::shared_ptr<CancelToken> &sessionToken);

} // namespace parcelo
