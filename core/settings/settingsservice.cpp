#include "core/settings/settingsservice.h"

#include "core/persistence/persistenceservice.h"
#include "core/persistence/preferencekeys.h"
#include "core/security/passwordhash.h"
#include "core/settings/languageswitcher.h"
#include "core/settings/localetags.h"

#include <QPointer>

namespace parcelo {

namespace {

using namespace prefkeys;

QString key(const char *name)
{
    return QLatin1String(name);
}

} // namespace

bool isPin(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

qint64 deviceTypeMask(const QList<DeviceType> &types)
{
    qint64 mask = 0;
    for (const DeviceType type : types)
        mask |= qint64(1) << int(type);
    return mask;
}

SettingsService::SettingsService(std::shared_ptr<PersistenceService> persistence,
    std::shared_ptr<LanguageSwitcher> languages, QObject *parent)
    : QObject(parent)
    , StateNotifier<SettingsState>(readState(*persistence))
    , m_persistence(std::move(persistence))
    , m_languages(std::move(languages))
{
}

SettingsState SettingsService::readState(const PersistenceService &p)
{
    return SettingsState {
        .deviceName = p.deviceName(),
        .port = p.port(),
        .multicastScan = p.multicastScan(),
        .mdnsScan = p.mdnsScan(),
        .multicastGroup = p.multicastGroup(),
        .multicastPort = p.multicastPort(),
        .fullNetScan = p.fullNetScan(),
        .scanIpRange = p.scanIpRange(),
        .themeMode = p.themeMode(),
        .primaryColor = p.primaryColor(),
        .locale = p.locale(),
        .autostart = p.autostart(),
        .closeToTray = p.closeToTray(),
        .passwordHash = p.passwordHash(),
        .passwordNum = p.passwordNum(),
        .filePreviews = p.filePreviews(),
        .gridView = p.gridView(),
        .uploadGridView = p.uploadGridView(),
        .deleteSaved = p.deleteSaved(),
        .overwriteExisting = p.overwriteExisting(),
        .uploadInfo = p.uploadInfo(),
        .blockUnpaired = p.blockUnpaired(),
        .hideUnpaired = p.hideUnpaired(),
        .hideDeviceTypes = p.hideDeviceTypes(),
        .splitSize = p.splitSize(),
    };
}

void SettingsService::storeBool(const char *name, bool value, bool SettingsState::*field)
{
    m_persistence->prefs().setBool(key(name), value);
    publish([&](SettingsState &s) { s.*field = value; });
}

QCoro::Task<> SettingsService::setDeviceName(QString name)
{
    m_persistence->prefs().setString(key(kAlias), name);
    publish([&](SettingsState &s) { s.deviceName = name; });
    co_return;
}

QCoro::Task<> SettingsService::setPort(qint64 port)
{
    const int value = isValidPort(port) ? int(port) : kDefaultPort;
    m_persistence->prefs().setInt(key(kPort), value);
    publish([&](SettingsState &s) { s.port = value; });
    co_return;
}

QCoro::Task<> SettingsService::setMulticastScan(bool enabled)
{
    storeBool(kMulticastScan, enabled, &SettingsState::multicastScan);
    co_return;
}

QCoro::Task<> SettingsService::setMdnsScan(bool enabled)
{
    storeBool(kMdnsScan, enabled, &SettingsState::mdnsScan);
    co_return;
}

QCoro::Task<> SettingsService::setMulticastGroup(QString group)
{
    m_persistence->prefs().setString(key(kMulticastGroup), group);
    publish([&](SettingsState &s) { s.multicastGroup = group; });
    co_return;
}

QCoro::Task<> SettingsService::setMulticastPort(std::optional<qint64> port)
{
    std::optional<int> value;
    if (port && isValidPort(*port))
        value = int(*port);
    if (value)
        m_persistence->prefs().setInt(key(kMulticastPort), *value);
    else
        m_persistence->prefs().remove(key(kMulticastPort));
    publish([&](SettingsState &s) { s.multicastPort = value; });
    co_return;
}

QCoro::Task<> SettingsService::setFullNetScan(bool enabled)
{
    storeBool(kFullNetScan, enabled, &SettingsState::fullNetScan);
    co_return;
}

QCoro::Task<> SettingsService::setScanIpRange(std::optional<QString> range)
{
    if (range)
        m_persistence->prefs().setString(key(kScanIpRange), *range);
    else
        m_persistence->prefs().remove(key(kScanIpRange));
    publish([&](SettingsState &s) { s.scanIpRange = range; });
    co_return;
}

QCoro::Task<> SettingsService::setThemeMode(ThemeMode mode)
{
    m_persistence->prefs().setString(key(kThemeMode), themeModeName(mode));
    publish([&](SettingsState &s) { s.themeMode = mode; });
    co_return;
}

QCoro::Task<> SettingsService::setPrimaryColor(std::optional<ArgbColor> color)
{
    if (color)
        m_persistence->prefs().setInt(key(kPrimaryColor), color->argb);
    else
        m_persistence->prefs().remove(key(kPrimaryColor));
    publish([&](SettingsState &s) { s.primaryColor = color; });
    co_return;
}

QCoro::Task<> SettingsService::setLocale(std::optional<QString> localeTag)
{
    if (localeTag && !isInterfaceLanguageTag(*localeTag))
        localeTag.reset();
    // The switch is awaited; the service may be gone when it returns.
    const QPointer<SettingsService> self(this);
    if (const auto languages = m_languages) {
        if (localeTag)
            co_await languages->useLanguageTag(*localeTag);
        else
            co_await languages->followDeviceLanguage();
    }
    if (!self)
        co_return;
    if (localeTag)
        m_persistence->prefs().setString(key(kLocale), *localeTag);
    else
        m_persistence->prefs().remove(key(kLocale));
    publish([&](SettingsState &s) { s.locale = localeTag; });
}

QCoro::Task<> SettingsService::setAutostart(bool enabled)
{
    storeBool(kAutostart, enabled, &SettingsState::autostart);
    co_return;
}

QCoro::Task<> SettingsService::setCloseToTray(bool enabled)
{
    storeBool(kCloseToTray, enabled, &SettingsState::closeToTray);
    co_return;
}

QCoro::Task<> SettingsService::setPassword(std::optional<QString> password)
{
    std::optional<QString> hash;
    bool pin = false;
    if (password && !password->isEmpty()) {
        hash = hashPassword(*password);
        pin = isPin(*password);
    }
    PreferencesStore &prefs = m_persistence->prefs();
    if (hash)
        prefs.setString(key(kPasswordHash), *hash);
    else
        prefs.remove(key(kPasswordHash));
    prefs.setBool(key(kPasswordNum), pin);
    publish([&](SettingsState &s) {
        s.passwordHash = hash;
        s.passwordNum = pin;
    });
    co_return;
}

QCoro::Task<> SettingsService::setFilePreviews(bool enabled)
{
    storeBool(kFilePreviews, enabled, &SettingsState::filePreviews);
    co_return;
}

QCoro::Task<> SettingsService::setGridView(bool enabled)
{
    storeBool(kGridView, enabled, &SettingsState::gridView);
    co_return;
}

QCoro::Task<> SettingsService::setUploadGridView(bool enabled)
{
    storeBool(kUploadGridView, enabled, &SettingsState::uploadGridView);
    co_return;
}

QCoro::Task<> SettingsService::setDeleteSaved(bool enabled)
{
    storeBool(kDeleteSaved, enabled, &SettingsState::deleteSaved);
    co_return;
}

QCoro::Task<> SettingsService::setOverwriteExisting(bool enabled)
{
    storeBool(kOverwriteExisting, enabled, &SettingsState::overwriteExisting);
    co_return;
}

QCoro::Task<> SettingsService::setUploadInfo(bool enabled)
{
    storeBool(kUploadInfo, enabled, &SettingsState::uploadInfo);
    co_return;
}

QCoro::Task<> SettingsService::setBlockUnpaired(bool enabled)
{
    storeBool(kBlockUnpaired, enabled, &SettingsState::blockUnpaired);
    co_return;
}

QCoro::Task<> SettingsService::setHideUnpaired(bool enabled)
{
    storeBool(kHideUnpaired, enabled, &SettingsState::hideUnpaired);
    co_return;
}

QCoro::Task<> SettingsService::setHideDeviceTypes(QList<DeviceType> types)
{
    const qint64 mask = deviceTypeMask(types);
    m_persistence->prefs().setInt(key(kHideDeviceTypes), mask);
    publish([&](SettingsState &s) { s.hideDeviceTypes = mask; });
    co_return;
}

} // namespace parcelo
