/*
 * Holds off the screen saver over the session D-Bus while transfers run. enable requests an
 * inhibition and keeps the returned cookie; disable hands the cookie back. The reply comes later,
 * so m_wanted holds the latest wish and m_pending prevents a second request meanwhile.
 */
#include "transfer/progress/screensaverwakelock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace parcelo {

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

ScreenSaverWakeLock::~ScreenSaverWakeLock()
{
    if (m_cookie)
        release(*m_cookie);
}

void ScreenSaverWakeLock::enable()
{
    // Set before the early return: enable, disable, enable during one pending call ends with
    // m_wanted true, and the single reply's cookie is kept.
    m_wanted = true;
    if (m_cookie || m_pending)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Parcelo") << QStringLiteral("Transferring files");
    m_pending = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Cleared on errors too, so a later enable can try again.
        m_pending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        // The transfers may have ended while the call ran.
        if (m_wanted)
            m_cookie = reply.value();
        else
            release(reply.value());
    });
}

void ScreenSaverWakeLock::disable()
{
    m_wanted = false;
    // While the call is still pending there is no cookie yet; the reply handler sees m_wanted
    // false and releases it.
    if (!m_cookie)
        return;
    release(*m_cookie);
    m_cookie.reset();
}

void ScreenSaverWakeLock::release(uint cookie)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    bus.asyncCall(call);
}

} // namespace parcelo
