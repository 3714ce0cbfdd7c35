/*
 * Builds catalogues on demand and publishes the current language. Explicit choices and device
 * changes both end in publish(), which waits for ensureLoaded(), announces the language, starts
 * refreshScope() for the registered scope and records whether the device is followed. m_catalogs
 * holds what is built, m_loading what has been started. A coroutine may resume after the service
 * is destroyed, so a QPointer to it is checked after an await before members are touched.
 */
#include "i18n/localesettings.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "i18n/localescope.h"

namespace parcelo {

namespace {

const Logger &localeLogger()
{
    static const Logger logger(QStringLiteral("Locale"));
    return logger;
}

// Languages whose built-in rule stays in force; every other one gets the generic rule at
// start-up.
bool keepsBuiltInRule(AppLocale locale)
{
    switch (locale) {
    case AppLocale::cs:
    case AppLocale::de:
    case AppLocale::en:
    case AppLocale::es:
    case AppLocale::fr:
    case AppLocale::it:
    case AppLocale::ru:
    case AppLocale::sv:
        return true;
    default:
        return false;
    }
}

} // namespace

LocaleSettings::LocaleSettings(DeviceLocalesProvider deviceLocales, QObject *parent)
    : QObject(parent)
    , m_deviceLocales(std::move(deviceLocales))
    , m_parts(std::make_shared<CatalogueParts>())
{
    // Built in the constructor so that currentTexts() has English to fall back on from the first
    // call.
    m_catalogs.insert(AppLocale::en, TextCatalog::buildSync(*m_parts, AppLocale::en));
}

LocaleSettings::~LocaleSettings() = default;

TextCatalogPtr LocaleSettings::currentTexts() const
{
    if (auto catalog = m_catalogs.value(currentLocale()))
        return catalog;
    return m_catalogs.value(AppLocale::en);
}

void LocaleSettings::storeCatalog(AppLocale locale, TextCatalogPtr catalog)
{
    m_catalogs.insert(locale, std::move(catalog));
    Q_EMIT catalogAdded(locale);
}

QCoro::Task<> LocaleSettings::ensureLoaded(AppLocale locale)
{
    if (m_catalogs.contains(locale) || m_loading.contains(locale))
        co_return;
    // Marked before the await, so a call arriving while the build is suspended returns at the
    // check above instead of building twice.
    m_loading.insert(locale);
    QPointer<LocaleSettings> self(this);
    auto catalog = co_await TextCatalog::build(m_parts, locale);
    if (!self)
        co_return;
    storeCatalog(locale, std::move(catalog));
    m_loading.remove(locale);
}

QCoro::Task<> LocaleSettings::preloadAll()
{
    QPointer<LocaleSettings> self(this);
    for (AppLocale locale : allAppLocales()) {
        co_await ensureLoaded(locale);
        if (!self)
            co_return;
    }
}

QCoro::Task<AppLocale> LocaleSettings::setLocale(AppLocale locale)
{
    co_return co_await publish(locale, false);
}

QCoro::Task<AppLocale> LocaleSettings::setLocaleFromTag(QString tag)
{
    co_return co_await publish(LocaleResolver::parseTag(tag), false);
}

QCoro::Task<AppLocale> LocaleSettings::followDeviceLocale()
{
    // Without a provider the list is empty, for which deviceLocale() answers English.
    const AppLocale locale = LocaleResolver::deviceLocale(
        m_deviceLocales ? m_deviceLocales() : QList<PlatformLocale>());
    co_return co_await publish(locale, true);
}

QCoro::Task<> LocaleSettings::handleDeviceLocalesChanged(QList<PlatformLocale> preferred)
{
    if (!m_followDevice)
        co_return;
    co_await publish(LocaleResolver::deviceLocale(preferred), true);
}

void LocaleSettings::handleSystemLocaleChange()
{
    if (!m_followDevice)
        return;
    const QList<PlatformLocale> preferred
        = m_deviceLocales ? m_deviceLocales() : QList<PlatformLocale>();
    runDetached(handleDeviceLocalesChanged(preferred), localeLogger(),
        QStringLiteral("Could not follow the device language"));
}

QCoro::Task<AppLocale> LocaleSettings::publish(AppLocale locale, bool followDevice)
{
    QPointer<LocaleSettings> self(this);
    // A build that throws leaves here, with the published language and the follow flag unchanged.
    co_await ensureLoaded(locale);
    if (!self)
        co_return locale;
    // m_published is empty at first, so a first choice of English is announced although
    // currentLocale() already answered English.
    if (m_published != locale) {
        m_published = locale;
        Q_EMIT currentLocaleChanged(locale);
    }
    // Started, not awaited: the scope catches up on its own.
    runDetached(refreshScope(locale), localeLogger());
    // An explicit choice passes false and so ends the following of the device.
    m_followDevice = followDevice;
    co_return locale;
}

QCoro::Task<> LocaleSettings::refreshScope(AppLocale locale)
{
    QPointer<LocaleSettings> self(this);
    try {
        co_await ensureLoaded(LocaleResolver::toAppLocale(locale));
    } catch (const std::exception &e) {
        // The failure ends here and the scope keeps its catalogue.
        localeLogger().warning(
            QStringLiteral("Could not load %1").arg(toString(locale)), QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || !m_scope)
        co_return;
    // Null when the language is still marked as loading; the scope then keeps what it has.
    m_scope->replaceCatalog(m_catalogs.value(locale));
}

QCoro::Task<> LocaleSettings::installDefaultPluralRules()
{
    QPointer<LocaleSettings> self(this);
    for (AppLocale locale : allAppLocales()) {
        if (keepsBuiltInRule(locale))
            continue;
        co_await ensureLoaded(locale);
        if (!self)
            co_return;
        QVariantMap overrides;
        // Null if ensureLoaded() returned early on a loading mark; the rebuild then starts without
        // overrides.
        if (const auto old = m_catalogs.value(locale))
            overrides = old->meta().overrides;
        const PluralRule generic = genericPluralRule;
        auto rebuilt = co_await TextCatalog::build(m_parts, locale, generic, overrides);
        if (!self)
            co_return;
        // Compared before storeCatalog() replaces the map's entry, as the old catalogue could not
        // be recognised afterwards. A scope showing another language is left alone.
        const bool scopeHeldOld = m_scope && m_scope->catalog() == m_catalogs.value(locale);
        storeCatalog(locale, rebuilt);
        // Clears a mark left by an earlier failed load, now that a catalogue exists.
        m_loading.remove(locale);
        if (scopeHeldOld)
            m_scope->replaceCatalog(rebuilt);
    }
}

void LocaleSettings::registerScope(LocaleScope *scope)
{
    // The QPointer turns null when the first scope is destroyed, so one registered later can take
    // its place.
    if (!m_scope)
        m_scope = scope;
}

LocaleScope *LocaleSettings::registeredScope() const
{
    return m_scope.data();
}

} // namespace parcelo
