#pragma once

#include "core/records/receivesessionstate.h"

#include <QString>
#include <memory>
#include <optional>

namespace parcelo {

class HttpsServer;
class PairResponseChannel;

// The running peer server; the server service holds none while it is stopped. Changes by
// copy and assign of session, pairFingerprint and pairResponseHandler (each may be
// cleared); a restart makes a new value. The server and the answer channel take part in
// equality by identity.
struct ServerState
{
    std::shared_ptr<HttpsServer> httpServer;
    QString alias;
    int port = 0;
    std::optional<ReceiveSessionState> session;
    std::optional<QString> pairFingerprint;
    std::shared_ptr<PairResponseChannel> pairResponseHandler; // null: no request waits

    bool operator==(const ServerState &) const = default;
};

QString toString(const ServerState &state);

} // namespace parcelo
