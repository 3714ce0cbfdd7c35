/*
 * Forwards each call to the bound ServerService and keeps no state of its own, so contexts on the
 * same service see the same values.
 */
#include "net/server/servercontext.h"

#include "net/server/serverservice.h"

#include <stdexcept>

namespace parcelo {

std::optional<ServerState> ServerContext::readState() const
{
    return m_service.state();
}

const std::optional<ServerState> &ServerContext::state() const
{
    return m_service.state();
}

ServerState ServerContext::requireState() const
{
    // The caller gets a copy; edits to it reach the server only through updateState.
    if (!m_service.state())
        throw std::runtime_error("Server is not running");
    return *m_service.state();
}

std::optional<ServerState> ServerContext::updateState(
    const std::function<std::optional<ServerState>(const std::optional<ServerState> &)> &change)
{
    // change receives an empty optional while the server is stopped.
    m_service.setState(change(m_service.state()));
    return m_service.state();
}

RateLimiter &ServerContext::pairLimiter()
{
    return m_service.m_routes.pairLimiter();
}

RateLimiter &ServerContext::preUploadLimiter()
{
    return m_service.m_routes.preUploadLimiter();
}

} // namespace parcelo
