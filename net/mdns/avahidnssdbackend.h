#pragma once

#include "net/mdns/avahiconnection.h"
#include "net/mdns/dnssdbackend.h"

namespace parcelo {

// DNS-SD through avahi-daemon on the D-Bus system bus. Browsers and advertisements made
// here must be destroyed before the backend.
class AvahiDnsSdBackend : public DnsSdBackend
{
public:
    AvahiDnsSdBackend() = default;

    std::unique_ptr<DnsSdBrowser> createBrowser(const QString &serviceType) override;
    std::unique_ptr<DnsSdAdvertisement> createAdvertisement(const DnsSdServiceSpec &spec) override;

    AvahiConnection &connection() { return m_connection; }

private:
    AvahiConnection m_connection;
};

} // namespace parcelo
