/*
 * Forwards discovery's advertising and browsing calls to the MdnsService held by reference,
 * handing back its tasks directly, so that service must outlive this object.
 */
#include "net/discovery/mdnsservicecontrol.h"

#include "net/mdns/mdnsservice.h"

namespace parcelo {

QCoro::Task<> MdnsServiceControl::ensureAdvertised(int port)
{
    return m_mdns.ensureAdvertised(port);
}

QCoro::Task<> MdnsServiceControl::startBrowsing()
{
    return m_mdns.startBrowsing();
}

QCoro::Task<> MdnsServiceControl::stopAdvertising()
{
    return m_mdns.stopAdvertising();
}

QCoro::Task<> MdnsServiceControl::stopBrowsing()
{
    return m_mdns.stopBrowsing();
}

} // namespace parcelo
