#pragma once

#include "net/mdns/dnssdbackend.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <avahi-client/lookup.h>
#include <map>

namespace parcelo {

class AvahiConnection;

// DNS-SD browser on an Avahi service browser. Avahi reports a service once per network
// interface; this browser folds those into one service per name: found with its first
// instance, lost with its last, and resolved with the addresses of every instance seen.
class AvahiDnsSdBrowser : public DnsSdBrowser
{
    Q_OBJECT
public:
    AvahiDnsSdBrowser(AvahiConnection *connection, QString serviceType);
    ~AvahiDnsSdBrowser() override;

    QCoro::Task<void> ready() override;
    void start() override;
    void stop() override;
    void resolve(const DnsSdService &service) override;

private:
    struct Instance
    {
        AvahiIfIndex interface = AVAHI_IF_UNSPEC;
        AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
        QByteArray domain;
        bool operator==(const Instance &) const = default;
    };
    struct Entry
    {
        QList<Instance> instances;
        QStringList addresses;
    };

    static void browseCallback(AvahiServiceBrowser *browser, AvahiIfIndex interface,
        AvahiProtocol protocol, AvahiBrowserEvent event, const char *name, const char *type,
        const char *domain, AvahiLookupResultFlags flags, void *userdata);
    static void resolveCallback(AvahiServiceResolver *resolver, AvahiIfIndex interface,
        AvahiProtocol protocol, AvahiResolverEvent event, const char *name, const char *type,
        const char *domain, const char *hostName, const AvahiAddress *address, uint16_t port,
        AvahiStringList *txt, AvahiLookupResultFlags flags, void *userdata);
    void onBrowse(AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
        const char *name, const char *domain);
    void onResolve(AvahiServiceResolver *resolver, AvahiResolverEvent event, const char *name,
        const AvahiAddress *address, uint16_t port, AvahiStringList *txt);
    void onClientLost(const QString &reason);
    void freeAvahiObjects();
    void emitEvent(DnsSdBrowseEventKind kind, DnsSdService service);
    void emitError(DnsSdErrorScope scope, const QString &message);

    QPointer<AvahiConnection> m_connection;
    QString m_type;
    AvahiServiceBrowser *m_browser = nullptr;
    std::map<AvahiServiceResolver *, QString> m_resolvers; // resolver -> service name
    QMap<QString, Entry> m_entries;
    quint64 m_epoch = 0; // raised by stop(): events queued before it are dropped
};

} // namespace parcelo
