/*
 * Carries each change of a setting through the same order: correct the value, write the
 * preference, publish a changed state. Setters share the store template for this, except that the
 * password setter handles two keys as one change and the locale setter first waits for the
 * language switch. Since QCoro tasks start at once, setters that await nothing have done their
 * work when the call returns; an exception reaches the caller when the task is awaited.
 */
#include "core/settings/settingsservice.h"

#include "core/persistence/persistenceservice.h"
#include "core/security/passwordhash.h"
#include "core/settings/languageswitcher.h"
#include "core/settings/settingstable.h"

#include <QPointer>

namespace parcelo {

template <auto Field, typename Argument> void SettingsService::store(Argument argument)
{
    const auto &row = settingRow<Field>();
    // The row may change the type as well as the value: a qint64 port of 70000 becomes the row's
    // int fallback.
    auto value = row.accept(std::move(argument));
    row.write(m_persistence->prefs(), value);
    // The value is moved only now, because the write above still needed it.
    publish([&](SettingsState &s) { s.*Field = std::move(value); });
}

bool isPin(const QString &text)
{
    // The loop alone would accept an empty text.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // The explicit range keeps out digits of other scripts, which QChar::isDigit would accept.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Types of index 0 and 2 give 1 | 4 = 5. Duplicates change nothing and an empty list gives 0. The
// 1 is widened before the shift so that an index above 31 still fits.
qint64 deviceTypeMask(const QList<DeviceType> &types)
{
    qint64 mask = 0;
    for (const DeviceType type : types)
        mask |= qint64(1) << int(type);
    return mask;
}

// Base classes are initialised before members, so the state is read through the pointer before it
// is moved into m_persistence.
SettingsService::SettingsService(std::shared_ptr<PersistenceService> persistence,
    std::shared_ptr<LanguageSwitcher> languages, QObject *parent)
    : QObject(parent)
    , StateNotifier<SettingsState>(readState(*persistence))
    , m_persistence(std::move(persistence))
    , m_languages(std::move(languages))
{
}

SettingsState SettingsService::readState(const PersistenceService &persistence)
{
    return persistence.settings();
}

QCoro::Task<> SettingsService::setDeviceName(QString name)
{
    store<&SettingsState::deviceName>(std::move(name));
    co_return;
}

QCoro::Task<> SettingsService::setPort(qint64 port)
{
    store<&SettingsState::port>(port);
    co_return;
}

QCoro::Task<> SettingsService::setMulticastScan(bool enabled)
{
    store<&SettingsState::multicastScan>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setMdnsScan(bool enabled)
{
    store<&SettingsState::mdnsScan>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setMulticastGroup(QString group)
{
    store<&SettingsState::multicastGroup>(std::move(group));
    co_return;
}

QCoro::Task<> SettingsService::setMulticastPort(std::optional<qint64> port)
{
    store<&SettingsState::multicastPort>(port);
    co_return;
}

QCoro::Task<> SettingsService::setFullNetScan(bool enabled)
{
    store<&SettingsState::fullNetScan>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setScanIpRange(std::optional<QString> range)
{
    store<&SettingsState::scanIpRange>(std::move(range));
    co_return;
}

QCoro::Task<> SettingsService::setThemeMode(ThemeMode mode)
{
    store<&SettingsState::themeMode>(mode);
    co_return;
}

QCoro::Task<> SettingsService::setPrimaryColor(std::optional<ArgbColor> color)
{
    store<&SettingsState::primaryColor>(color);
    co_return;
}

QCoro::Task<> SettingsService::setLocale(std::optional<QString> localeTag)
{
    // Corrected before the switch, so that a tag naming no interface language follows the device's
    // language instead of reaching the switcher.
    localeTag = settingRow<&SettingsState::locale>().accept(std::move(localeTag));
    // The switch is awaited; the service may be gone when it returns.
    const QPointer<SettingsService> self(this);
    // The local copy keeps the switcher alive during the await even if the service is destroyed
    // meanwhile.
    if (const auto languages = m_languages) {
        if (localeTag)
            co_await languages->useLanguageTag(*localeTag);
        else
            co_await languages->followDeviceLanguage();
    }
    if (!self)
        co_return;
    // Stored only after the switch has finished, so a switch that throws leaves preference and
    // state alone. The row corrects the tag a second time, which changes nothing.
    store<&SettingsState::locale>(std::move(localeTag));
}

QCoro::Task<> SettingsService::setAutostart(bool enabled)
{
    store<&SettingsState::autostart>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setCloseToTray(bool enabled)
{
    store<&SettingsState::closeToTray>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setPassword(std::optional<QString> password)
{
    // These initial values are the removal case: an absent hash removes its key, and the PIN flag
    // is stored as false.
    std::optional<QString> hash;
    bool pin = false;
    if (password && !password->isEmpty()) {
        hash = hashPassword(*password);
        // The flag has to come from the plain text, since the hash no longer shows what it was
        // made of.
        pin = isPin(*password);
    }
    // Both keys are written before the state changes once; a failed write changes nothing.
    PreferencesStore &prefs = m_persistence->prefs();
    settingRow<&SettingsState::passwordHash>().write(prefs, hash);
    settingRow<&SettingsState::passwordNum>().write(prefs, pin);
    // Both fields change in one publish, so watchers don't see a new hash beside the old PIN flag.
    publish([&](SettingsState &s) {
        s.passwordHash = hash;
        s.passwordNum = pin;
    });
    co_return;
}

QCoro::Task<> SettingsService::setFilePreviews(bool enabled)
{
    store<&SettingsState::filePreviews>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setGridView(bool enabled)
{
    store<&SettingsState::gridView>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setUploadGridView(bool enabled)
{
    store<&SettingsState::uploadGridView>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setDeleteSaved(bool enabled)
{
    store<&SettingsState::deleteSaved>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setOverwriteExisting(bool enabled)
{
    store<&SettingsState::overwriteExisting>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setUploadInfo(bool enabled)
{
    store<&SettingsState::uploadInfo>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setBlockUnpaired(bool enabled)
{
    store<&SettingsState::blockUnpaired>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setHideUnpaired(bool enabled)
{
    store<&SettingsState::hideUnpaired>(enabled);
    co_return;
}

QCoro::Task<> SettingsService::setHideDeviceTypes(QList<DeviceType> types)
{
    store<&SettingsState::hideDeviceTypes>(deviceTypeMask(types));
    co_return;
}

} // namespace parcelo
