/*
 * Forwards discovery's announcement and listener requests to MulticastService, keeping no state of
 * its own.
 */
#include "net/nearby/multicastservicecontrol.h"

#include "net/multicast/multicastservice.h"

namespace parcelo {

QCoro::Task<> MulticastServiceControl::announce(bool force, bool burst)
{
    // The flags swap places here: the interface takes (force, burst), the service (burst, force).
    // Both are bool, so the compiler would not notice a mix-up.
    return m_multicast.announce(burst, force);
}

QCoro::Task<> MulticastServiceControl::announceExit()
{
    return m_multicast.announceExit();
}

QCoro::Task<> MulticastServiceControl::restartListener()
{
    // A start stops a running listener first, so it is a restart.
    return m_multicast.startListener();
}

QCoro::Task<> MulticastServiceControl::stopListener()
{
    co_await m_multicast.stopListener();
}

QCoro::Task<> MulticastServiceControl::whenListenerQueueIdle()
{
    return m_multicast.whenListenerQueueIdle();
}

void MulticastServiceControl::clearInterfaceCache()
{
    m_multicast.clearInterfaceCache();
}

} // namespace parcelo
