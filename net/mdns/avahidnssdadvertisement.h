#pragma once

#include "net/mdns/dnssdbackend.h"

#include <QPointer>
#include <avahi-client/publish.h>

namespace parcelo {

class AvahiConnection;

// DNS-SD advertisement on an Avahi entry group. Avahi leaves renaming to the publisher:
// on a name collision the service is published again under Avahi's alternative name
// ("Name #2", ...), and a NameAlreadyExists event tells which name was taken. While the
// daemon re-establishes its host name the service is withdrawn and published again.
class AvahiDnsSdAdvertisement : public DnsSdAdvertisement
{
    Q_OBJECT
public:
    AvahiDnsSdAdvertisement(AvahiConnection *connection, DnsSdServiceSpec spec);
    ~AvahiDnsSdAdvertisement() override;

    QCoro::Task<void> ready() override;
    QCoro::Task<void> start() override;
    void stop() override;
    QString serviceName() const override { return m_spec.name; }

private:
    static void groupCallback(AvahiEntryGroup *group, AvahiEntryGroupState state, void *userdata);
    void onGroupState(AvahiEntryGroup *group, AvahiEntryGroupState state);
    void onConnectionStatus(int status);
    void onClientLost(const QString &reason);
    // Adds the service to the group and commits it, renaming on local collisions.
    // Raises DnsSdException.
    void publish();
    void rename();
    void freeGroup();
    void emitError(const QString &message);

    QPointer<AvahiConnection> m_connection;
    DnsSdServiceSpec m_spec;
    AvahiEntryGroup *m_group = nullptr;
    bool m_republishWhenRunning = false;
    int m_renames = 0;
};

} // namespace parcelo
