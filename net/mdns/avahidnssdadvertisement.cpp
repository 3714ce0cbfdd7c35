/*
 * Publishes one service through an Avahi entry group and keeps it published across name collisions
 * and host name changes. start() makes the group on the shared client and publish() fills and
 * commits it; later changes arrive in onGroupState() and onConnectionStatus(), and both can lead
 * back to publish(). A non-null m_group marks the advertisement as active. m_spec.name holds the
 * current name, so a rename carries over to later publishes. start() does not wait for the daemon
 * and throws without a client, so ready() is awaited first.
 */
#include "net/mdns/avahidnssdadvertisement.h"

#include "net/mdns/avahiconnection.h"
#include "net/mdns/mdnsnaming.h"

#include <avahi-client/client.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

namespace parcelo {

namespace {

// A name that keeps colliding after this many renames means something on the network
// answers for every name; the advertisement gives up rather than rename forever.
constexpr int kMaxServiceRenames = 32;

// The error is kept per client, so read it before another call on the same client can replace it.
QString clientError(AvahiClient *client)
{
    return QString::fromUtf8(avahi_strerror(avahi_client_errno(client)));
}

// The caller owns the returned list and frees it with avahi_string_list_free(). No entries give a
// null list.
AvahiStringList *buildTxt(const TxtEntries &entries)
{
    const QList<QByteArray> strings = encodeTxt(entries);
    // For entries v, fp, ip4 the loop prepends ip4, then fp, then v, which leaves v at the head.
    AvahiStringList *list = nullptr;
    // avahi_string_list_add_arbitrary prepends: add from the back to keep the order.
    for (auto it = strings.crbegin(); it != strings.crend(); ++it) {
        list = avahi_string_list_add_arbitrary(
            list, reinterpret_cast<const uint8_t *>(it->constData()), size_t(it->size()));
    }
    return list;
}

} // namespace

AvahiDnsSdAdvertisement::AvahiDnsSdAdvertisement(AvahiConnection *connection, DnsSdServiceSpec spec)
    : m_connection(connection)
    , m_spec(std::move(spec))
{
    connect(connection, &AvahiConnection::clientLost, this, &AvahiDnsSdAdvertisement::onClientLost);
    // The status crosses as an int because the header only forward-declares AvahiConnection and
    // cannot name its nested enum.
    connect(connection, &AvahiConnection::statusChanged, this,
        [this](AvahiConnection::Status status) { onConnectionStatus(int(status)); });
}

// The group holds this object as its userdata, so it must be gone before the object is.
AvahiDnsSdAdvertisement::~AvahiDnsSdAdvertisement()
{
    freeGroup();
}

QCoro::Task<void> AvahiDnsSdAdvertisement::ready()
{
    if (!m_connection)
        throw DnsSdException(QStringLiteral("DNS-SD connection closed"));
    // An entry group needs an established host name, so Registering is not enough here.
    co_await m_connection->waitUntilReady(true);
}

// Contains no co_await, so it ends without suspending; a DnsSdException is kept in the task and
// reaches the caller that awaits it.
QCoro::Task<void> AvahiDnsSdAdvertisement::start()
{
    if (m_group)
        co_return;
    AvahiClient *client = m_connection ? m_connection->client() : nullptr;
    if (!client)
        throw DnsSdException(
            m_connection ? m_connection->lastError() : QStringLiteral("DNS-SD connection closed"));
    m_group = avahi_entry_group_new(client, &groupCallback, this);
    if (!m_group)
        throw DnsSdException(clientError(client));
    try {
        publish();
    } catch (...) {
        // Resetting m_group lets a later start() try again instead of returning early as already
        // started.
        freeGroup();
        throw;
    }
}

void AvahiDnsSdAdvertisement::stop()
{
    freeGroup();
}

// Can be repeated, since m_group is null after the first call. The republish flag is cleared too:
// left set, it would make the next Running status add the service a second time to a newly started
// group.
void AvahiDnsSdAdvertisement::freeGroup()
{
    m_republishWhenRunning = false;
    if (m_group) {
        avahi_entry_group_free(m_group);
        m_group = nullptr;
    }
}

void AvahiDnsSdAdvertisement::publish()
{
    AvahiClient *client = avahi_entry_group_get_client(m_group);
    AvahiStringList *txt = buildTxt(m_spec.txt);
    const QByteArray type = m_spec.type.toUtf8();
    int result = AVAHI_OK;
    // Only a collision is retried. With m_renames at 0 there are at most 33 attempts: 32 that end
    // in a rename, and a last one whose collision leaves the loop and is thrown below.
    while (true) {
        result = avahi_entry_group_add_service_strlst(m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
            AvahiPublishFlags(0), m_spec.name.toUtf8().constData(), type.constData(), nullptr,
            nullptr, uint16_t(m_spec.port), txt);
        // Another service of this host already holds the name.
        if (result != AVAHI_ERR_COLLISION || m_renames >= kMaxServiceRenames)
            break;
        // Copied first because rename() overwrites m_spec.name. The event is queued, so a receiver
        // that stops or deletes this object cannot do so in the middle of the loop.
        const QString taken = m_spec.name;
        rename();
        QMetaObject::invokeMethod(
            this,
            [this, taken] {
                Q_EMIT event({DnsSdAdvertiseEventKind::NameAlreadyExists, taken});
            },
            Qt::QueuedConnection);
    }
    // Freed before either throw below, so no path leaks the list.
    avahi_string_list_free(txt);
    if (result < 0)
        throw DnsSdException(QString::fromUtf8(avahi_strerror(result)));
    // The service is not announced until the group is committed.
    result = avahi_entry_group_commit(m_group);
    if (result < 0)
        throw DnsSdException(result == AVAHI_ERR_FAILURE
                ? clientError(client)
                : QString::fromUtf8(avahi_strerror(result)));
}

// Changes m_spec.name for good and counts the attempt. m_renames is not reset, so the limit spans
// local and network collisions over the life of the object.
void AvahiDnsSdAdvertisement::rename()
{
    char *alternative = avahi_alternative_service_name(m_spec.name.toUtf8().constData());
    m_spec.name = QString::fromUtf8(truncateUtf8(QByteArray(alternative), kMaxServiceNameBytes));
    // Avahi allocated the string, so it goes back through avahi_free(); the name above is already
    // a copy.
    avahi_free(alternative);
    ++m_renames;
}

void AvahiDnsSdAdvertisement::groupCallback(
    AvahiEntryGroup *group, AvahiEntryGroupState state, void *userdata)
{
    static_cast<AvahiDnsSdAdvertisement *>(userdata)->onGroupState(group, state);
}

// Collision leads to another publish under a new name, while failure is only reported.
void AvahiDnsSdAdvertisement::onGroupState(AvahiEntryGroup *group, AvahiEntryGroupState state)
{
    // The callback can run inside avahi_entry_group_new, before m_group is assigned.
    if (m_group && group != m_group)
        return;
    switch (state) {
    case AVAHI_ENTRY_GROUP_COLLISION: {
        // Another host on the network holds the name: the entries are withdrawn and are
        // published again, in the same group, under the next alternative name.
        const QString taken = m_spec.name;
        QMetaObject::invokeMethod(
            this,
            [this, taken] {
                Q_EMIT event({DnsSdAdvertiseEventKind::NameAlreadyExists, taken});
            },
            Qt::QueuedConnection);
        if (m_renames >= kMaxServiceRenames) {
            emitError(
                QStringLiteral("service name still collides after %1 renames").arg(m_renames));
            return;
        }
        rename();
        // The entries under the old name must leave the group first, or publish() would add the
        // new name beside them.
        avahi_entry_group_reset(group);
        // An exception must not unwind through Avahi's C code, which called this method, so it
        // becomes an error signal.
        try {
            publish();
        } catch (const DnsSdException &e) {
            emitError(e.message());
        }
        break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
        emitError(clientError(avahi_entry_group_get_client(group)));
        break;
    case AVAHI_ENTRY_GROUP_UNCOMMITED:
    case AVAHI_ENTRY_GROUP_REGISTERING:
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        break;
    }
}

void AvahiDnsSdAdvertisement::onConnectionStatus(int status)
{
    if (!m_group)
        return;
    switch (AvahiConnection::Status(status)) {
    case AvahiConnection::Status::Registering:
        // The host name is being re-established (or collided): records published now
        // could point at a name that is not ours; withdraw until the daemon runs again.
        avahi_entry_group_reset(m_group);
        // The reset group is empty but still usable, so it is kept and refilled once the daemon
        // runs.
        m_republishWhenRunning = true;
        break;
    case AvahiConnection::Status::Running:
        // Without this check a Running status would add the service again to a group that still
        // holds it.
        if (m_republishWhenRunning) {
            m_republishWhenRunning = false;
            try {
                publish();
            } catch (const DnsSdException &e) {
                emitError(e.message());
            }
        }
        break;
    case AvahiConnection::Status::Connecting:
    case AvahiConnection::Status::Disconnected:
        break; // clientLost follows and ends the advertisement
    }
}

// The group must be freed within this call, while its client still exists. An advertisement that
// was not started has nothing to lose and reports no error.
void AvahiDnsSdAdvertisement::onClientLost(const QString &reason)
{
    if (!m_group)
        return;
    freeGroup();
    emitError(QStringLiteral("avahi-daemon went away: ") + reason);
}

void AvahiDnsSdAdvertisement::emitError(const QString &message)
{
    // Queued because callers can be inside an Avahi callback, where a receiver must not free the
    // group. Qt drops the call if this object is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, e = DnsSdError {DnsSdErrorScope::Stream, message}] { Q_EMIT error(e); },
        Qt::QueuedConnection);
}

} // namespace parcelo
