/*
 * Browses one service type and turns Avahi's reports per interface into events per service name.
 * onBrowse() keeps the instances behind each name in m_entries, resolve() opens one resolver per
 * instance, and onResolve() gathers the addresses into the same entry. Avahi calls static
 * functions that forward to the object passed as userdata. Signals leave through emitEvent() and
 * emitError(), which queue them with the current m_epoch so that stop() can void them. start()
 * needs a client, so ready() is awaited first.
 */
#include "net/mdns/avahidnssdbrowser.h"

#include "net/mdns/avahiconnection.h"
#include "net/mdns/mdnsnaming.h"

#include <avahi-client/client.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

namespace parcelo {

namespace {

QString clientError(AvahiClient *client)
{
    return QString::fromUtf8(avahi_strerror(avahi_client_errno(client)));
}

// Copies the strings, because the list belongs to Avahi and is valid only during the callback.
// Sizes are passed explicitly since a TXT value may contain zero bytes; a null list gives an empty
// result.
QList<QByteArray> txtStrings(AvahiStringList *txt)
{
    QList<QByteArray> strings;
    for (AvahiStringList *item = txt; item; item = avahi_string_list_get_next(item)) {
        strings.append(QByteArray(reinterpret_cast<const char *>(avahi_string_list_get_text(item)),
            qsizetype(avahi_string_list_get_size(item))));
    }
    return strings;
}

} // namespace

AvahiDnsSdBrowser::AvahiDnsSdBrowser(AvahiConnection *connection, QString serviceType)
    : m_connection(connection)
    , m_type(std::move(serviceType))
{
    connect(connection, &AvahiConnection::clientLost, this, &AvahiDnsSdBrowser::onClientLost);
}

AvahiDnsSdBrowser::~AvahiDnsSdBrowser()
{
    freeAvahiObjects();
}

QCoro::Task<void> AvahiDnsSdBrowser::ready()
{
    if (!m_connection)
        throw DnsSdException(QStringLiteral("DNS-SD connection closed"));
    // Browsing does not depend on this host's own name, so a daemon that is still Registering will
    // do.
    co_await m_connection->waitUntilReady(false);
}

void AvahiDnsSdBrowser::start()
{
    if (m_browser)
        return;
    AvahiClient *client = m_connection ? m_connection->client() : nullptr;
    if (!client)
        throw DnsSdException(
            m_connection ? m_connection->lastError() : QStringLiteral("DNS-SD connection closed"));
    // IPv4 only: peers are reached at IPv4 addresses, and resolving over IPv6 would only
    // add failures for the same services.
    m_browser = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET,
        m_type.toUtf8().constData(), nullptr, AvahiLookupFlags(0), &browseCallback, this);
    if (!m_browser)
        throw DnsSdException(clientError(client));
}

// Raising the epoch voids the signals still queued from this run. Clearing the entries makes the
// next run report each service as found again.
void AvahiDnsSdBrowser::stop()
{
    ++m_epoch;
    freeAvahiObjects();
    m_entries.clear();
}

// Resolvers are separate Avahi objects that outlive the browser unless freed, and both kinds hold
// this object as userdata. Clearing the map and the pointer lets the method run again without a
// double free.
void AvahiDnsSdBrowser::freeAvahiObjects()
{
    for (const auto &[resolver, name] : m_resolvers)
        avahi_service_resolver_free(resolver);
    m_resolvers.clear();
    if (m_browser) {
        avahi_service_browser_free(m_browser);
        m_browser = nullptr;
    }
}

// Only service.name is used; interface, protocol and domain come from the stored instances. A
// service seen on two interfaces opens two resolvers and so can give two ServiceResolved events,
// the later one carrying the addresses from both.
void AvahiDnsSdBrowser::resolve(const DnsSdService &service)
{
    AvahiClient *client = m_connection ? m_connection->client() : nullptr;
    if (!m_browser || !client)
        throw DnsSdException(QStringLiteral("browser is not running"));
    const auto entry = m_entries.constFind(service.name);
    if (entry == m_entries.cend())
        throw DnsSdException(QStringLiteral("service is no longer present"));

    const QByteArray name = service.name.toUtf8();
    const QByteArray type = m_type.toUtf8();
    for (const Instance &instance : entry->instances) {
        AvahiServiceResolver *resolver = avahi_service_resolver_new(client, instance.interface,
            instance.protocol, name.constData(), type.constData(), instance.domain.constData(),
            AVAHI_PROTO_INET, AvahiLookupFlags(0), &resolveCallback, this);
        if (!resolver)
            throw DnsSdException(clientError(client));
        // Ties the answer to the name that was asked for, and lets freeAvahiObjects() cancel the
        // resolver.
        m_resolvers.emplace(resolver, service.name);
    }
}

void AvahiDnsSdBrowser::browseCallback(AvahiServiceBrowser *, AvahiIfIndex interface,
    AvahiProtocol protocol, AvahiBrowserEvent event, const char *name, const char *,
    const char *domain, AvahiLookupResultFlags, void *userdata)
{
    static_cast<AvahiDnsSdBrowser *>(userdata)->onBrowse(interface, protocol, event, name, domain);
}

void AvahiDnsSdBrowser::onBrowse(AvahiIfIndex interface, AvahiProtocol protocol,
    AvahiBrowserEvent event, const char *name, const char *domain)
{
    switch (event) {
    // A service on two interfaces arrives twice: the first report brings the list to size 1 and
    // emits ServiceFound, the second brings it to 2 and emits nothing.
    case AVAHI_BROWSER_NEW: {
        const QString serviceName = QString::fromUtf8(name);
        Entry &entry = m_entries[serviceName];
        const Instance instance {interface, protocol, QByteArray(domain)};
        // A repeated report must not be stored, or resolve() would open two resolvers for one
        // instance.
        if (entry.instances.contains(instance))
            return;
        entry.instances.append(instance);
        if (entry.instances.size() == 1)
            emitEvent(DnsSdBrowseEventKind::ServiceFound, DnsSdService {serviceName, m_type});
        break;
    }
    case AVAHI_BROWSER_REMOVE: {
        const QString serviceName = QString::fromUtf8(name);
        const auto entry = m_entries.find(serviceName);
        if (entry == m_entries.end())
            return;
        entry->instances.removeAll(Instance {interface, protocol, QByteArray(domain)});
        // The service is lost only with its last instance. Erasing the entry also drops its
        // addresses, so a service that returns starts with an empty list.
        if (entry->instances.isEmpty()) {
            m_entries.erase(entry);
            emitEvent(DnsSdBrowseEventKind::ServiceLost, DnsSdService {serviceName, m_type});
        }
        break;
    }
    // m_browser stays set after a failure, so a restart has to go through stop() before start()
    // has an effect.
    case AVAHI_BROWSER_FAILURE:
        emitError(DnsSdErrorScope::Stream,
            m_connection && m_connection->client() ? clientError(m_connection->client())
                                                   : QStringLiteral("browser failed"));
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW:
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
        break;
    }
}

void AvahiDnsSdBrowser::resolveCallback(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol,
    AvahiResolverEvent event, const char *name, const char *, const char *, const char *,
    const AvahiAddress *address, uint16_t port, AvahiStringList *txt, AvahiLookupResultFlags,
    void *userdata)
{
    static_cast<AvahiDnsSdBrowser *>(userdata)->onResolve(
        resolver, event, name, address, port, txt);
}

void AvahiDnsSdBrowser::onResolve(AvahiServiceResolver *resolver, AvahiResolverEvent event,
    const char *name, const AvahiAddress *address, uint16_t port, AvahiStringList *txt)
{
    // A resolver that is not in the map has been dealt with already and must not be freed again.
    const auto found = m_resolvers.find(resolver);
    if (found == m_resolvers.end())
        return;
    // Copied before the erase below destroys the map node that holds it.
    const QString serviceName = found->second;
    // One answer is all a resolve asks for; the resolver would otherwise keep running.
    m_resolvers.erase(found);
    avahi_service_resolver_free(resolver);
    Q_UNUSED(name);

    // Reported per resolver, so one interface can fail while another still resolves the same
    // service.
    if (event != AVAHI_RESOLVER_FOUND) {
        emitEvent(DnsSdBrowseEventKind::ResolveFailed, DnsSdService {serviceName, m_type});
        return;
    }
    DnsSdService service {serviceName, m_type, int(port), {}, parseTxt(txtStrings(txt))};
    // The entry can be gone if the service was lost while the resolver ran; the event then carries
    // just the address from this answer.
    const auto entry = m_entries.find(serviceName);
    if (address && address->proto == AVAHI_PROTO_INET) {
        char text[AVAHI_ADDRESS_STR_MAX];
        avahi_address_snprint(text, sizeof text, address);
        const QString ip = QString::fromLatin1(text);
        if (entry != m_entries.end()) {
            // Two interfaces may give the same address, which is kept once.
            if (!entry->addresses.contains(ip))
                entry->addresses.append(ip);
        } else {
            service.hostAddresses.append(ip);
        }
    }
    // Replaces the list with everything gathered so far: if the first answer gave address A and
    // this one gives B, the event carries A and B.
    if (entry != m_entries.end())
        service.hostAddresses = entry->addresses;
    emitEvent(DnsSdBrowseEventKind::ServiceResolved, std::move(service));
}

void AvahiDnsSdBrowser::onClientLost(const QString &reason)
{
    // Read before freeAvahiObjects() clears m_browser; an idle browser reports no error. The epoch
    // is left alone, so events queued earlier still arrive, followed by this error.
    const bool wasRunning = m_browser != nullptr;
    freeAvahiObjects();
    m_entries.clear();
    if (wasRunning)
        emitError(DnsSdErrorScope::Stream, QStringLiteral("avahi-daemon went away: ") + reason);
}

// Events and errors are delivered from the event loop, never from inside an Avahi
// callback: a receiver may stop or delete this browser in response.
void AvahiDnsSdBrowser::emitEvent(DnsSdBrowseEventKind kind, DnsSdService service)
{
    // The epoch is captured when the event is queued and compared on delivery: an event queued at
    // epoch 3 is dropped if stop() has raised it to 4.
    QMetaObject::invokeMethod(
        this,
        [this, epoch = m_epoch, e = DnsSdBrowseEvent {kind, std::move(service)}] {
            if (epoch == m_epoch)
                Q_EMIT event(e);
        },
        Qt::QueuedConnection);
}

void AvahiDnsSdBrowser::emitError(DnsSdErrorScope scope, const QString &message)
{
    // Errors use the same epoch check, so a failure from a stopped run is not taken for one of the
    // next run.
    QMetaObject::invokeMethod(
        this,
        [this, epoch = m_epoch, e = DnsSdError {scope, message}] {
            if (epoch == m_epoch)
                Q_EMIT error(e);
        },
        Qt::QueuedConnection);
}

} // namespace parcelo
