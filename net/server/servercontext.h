#pragma once

#include "net/server/serverstate.h"

#include <functional>
#include <optional>

namespace parcelo {

class RateLimiter;
class ServerService;

// How the receiving side's route handlers reach the server's state and the per-address
// limiters. Bound to the server service, which outlives every server start.
class ServerContext
{
public:
    explicit ServerContext(ServerService &service)
        : m_service(service)
    {
    }

    std::optional<ServerState> readState() const;
    // The current state in place, for checks made often (every block of an upload).
    const std::optional<ServerState> &state() const;
    // Throws std::runtime_error while the server is stopped.
    ServerState requireState() const;
    // Stores change(current state) as the new state (watchers told only on a difference)
    // and returns it.
    std::optional<ServerState> updateState(
        const std::function<std::optional<ServerState>(const std::optional<ServerState> &)>
            &change);

    RateLimiter &pairLimiter();
    RateLimiter &preUploadLimiter();

private:
    ServerService &m_service;
};

} // namespace parcelo
