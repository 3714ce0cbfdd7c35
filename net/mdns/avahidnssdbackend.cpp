/*
 * Creates Avahi browsers and advertisements that all use the backend's one AvahiConnection through
 * a pointer; the caller owns each returned object.
 */
#include "net/mdns/avahidnssdbackend.h"

#include "net/mdns/avahidnssdadvertisement.h"
#include "net/mdns/avahidnssdbrowser.h"

namespace parcelo {

std::unique_ptr<DnsSdBrowser> AvahiDnsSdBackend::createBrowser(const QString &serviceType)
{
    return std::make_unique<AvahiDnsSdBrowser>(&m_connection, serviceType);
}

std::unique_ptr<DnsSdAdvertisement> AvahiDnsSdBackend::createAdvertisement(
    const DnsSdServiceSpec &spec)
{
    return std::make_unique<AvahiDnsSdAdvertisement>(&m_connection, spec);
}

} // namespace parcelo
