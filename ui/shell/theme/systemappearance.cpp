/*
 * Answers whether the desktop is dark from two sources: a portal preference held in m_portal and,
 * while that is empty, the window colour of the palette. The constructor subscribes to the portal
 * and then starts an asynchronous read; the reply and later signals both pass through
 * fromPortalColorScheme() into setPortalPreference(). Until the first reply arrives brightness()
 * answers from the palette, so a user of the class has to follow brightnessChanged() as well as
 * read the value.
 */
#include "ui/shell/theme/systemappearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace parcelo {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
// A portal that does not answer in this time is treated as absent.
constexpr int kPortalTimeoutMs = 500;
// A window background darker than the middle of the range means a dark system theme.
constexpr int kDarkLightnessBelow = 128;

QVariant unwrap(QVariant value)
{
    // The portal wraps the value in one or two variants depending on its version.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

SystemAppearance::SystemAppearance(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read, so a change made while the read is under way still arrives.
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"),
        this, SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    readPortal();
}

std::optional<Brightness> SystemAppearance::fromPortalColorScheme(uint value)
{
    switch (value) {
    case 1:
        return Brightness::dark;
    case 2:
        return Brightness::light;
    default:
        return std::nullopt;
    }
}

Brightness SystemAppearance::brightness() const
{
    if (m_portal)
        return *m_portal;
    // Only a QGuiApplication has a palette; under a plain QCoreApplication the answer is light. A
    // window colour of lightness 127 counts as dark, 128 as light.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::palette().color(QPalette::Window).lightness() < kDarkLightnessBelow)
        return Brightness::dark;
    return Brightness::light;
}

void SystemAppearance::readPortal()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
    call << kAppearanceGroup << kColorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call, kPortalTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // No portal or no such setting: the palette decides.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const QVariant value = unwrap(reply.arguments().constFirst());
        // A value that cannot become a number leaves m_portal as it was.
        if (value.canConvert<uint>())
            setPortalPreference(fromPortalColorScheme(value.toUInt()));
    });
}

void SystemAppearance::onPortalSettingChanged(
    const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != kAppearanceGroup || key != kColorSchemeKey)
        return;
    setPortalPreference(fromPortalColorScheme(unwrap(value.variant()).toUInt()));
}

void SystemAppearance::setPortalPreference(std::optional<Brightness> preference)
{
    // The answer is compared, not the preference: going from dark to no preference over a dark
    // palette emits nothing.
    const Brightness before = brightness();
    m_portal = preference;
    if (brightness() != before)
        Q_EMIT brightnessChanged();
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event)
{
    // A portal preference outranks the palette, so palette changes then stay silent. Otherwise the
    // signal goes out even if the lightness stays on the same side of the limit.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange
        && !m_portal)
        Q_EMIT brightnessChanged();
    // The base returns false, so the event still reaches the application.
    return QObject::eventFilter(watched, event);
}

} // namespace parcelo
