#pragma once

#include "i18n/localeresolver.h"
#include "i18n/localescope.h"
#include "i18n/platformlocale.h"
#include "i18n/textcatalog.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

namespace parcelo {

// The locale service: which language the interface speaks, every catalogue built so far
// (English from the start, the others on demand, none ever dropped), and the published
// current language. Start-up makes the one of the process and hands it to whoever needs
// texts; tests make their own, which share nothing with each other.
class LocaleSettings : public QObject
{
    Q_OBJECT

public:
    explicit LocaleSettings(
        DeviceLocalesProvider deviceLocales = systemPreferredLocales, QObject *parent = nullptr);
    ~LocaleSettings() override;

    // The published language; English until a language has been set.
    AppLocale currentLocale() const { return m_published.value_or(LocaleResolver::kBaseLocale); }
    // The catalogue of the current language, or English while it is not built.
    TextCatalogPtr currentTexts() const;
    // The built catalogue of a language, or null.
    TextCatalogPtr catalog(AppLocale locale) const { return m_catalogs.value(locale); }
    bool isLoading(AppLocale locale) const { return m_loading.contains(locale); }
    // True only while the user follows the device's language.
    bool followsDevice() const { return m_followDevice; }

    // Builds the language's catalogue once. Returns at once when it is built or being
    // built (the second caller does not wait). A failed build propagates and leaves the
    // language marked as loading, so it keeps being served in English.
    QCoro::Task<> ensureLoaded(AppLocale locale);
    // Builds every language, one after the other, in index order.
    QCoro::Task<> preloadAll();

    // The explicit choice of a language.
    QCoro::Task<AppLocale> setLocale(AppLocale locale);
    // A stored language tag; a tag that names no language gives English.
    QCoro::Task<AppLocale> setLocaleFromTag(QString tag);
    // The best language for the device's preferred locales; keeps following them.
    QCoro::Task<AppLocale> followDeviceLocale();
    // The device changed its preferred locales: followed only while following the device.
    QCoro::Task<> handleDeviceLocalesChanged(QList<PlatformLocale> preferred);
    // The system reported a change: reads the preferred locales again and follows them
    // when following the device. Failures are logged, never raised.
    void handleSystemLocaleChange();

    // Start-up's plural step: every language without a built-in rule of its own in use
    // (all but cs, de, en, es, fr, it, ru, sv) is built and rebuilt with the generic rule,
    // keeping its overrides; the new catalogue replaces the old one.
    QCoro::Task<> installDefaultPluralRules();

    // The scope that hands the current catalogue to the views. Only the first live scope
    // is refreshed on a language change.
    void registerScope(LocaleScope *scope);
    LocaleScope *registeredScope() const;

Q_SIGNALS:
    // The published language changed (not emitted when the same language is set again).
    void currentLocaleChanged(parcelo::AppLocale locale);
    // A catalogue entered the map or replaced an older one.
    void catalogAdded(parcelo::AppLocale locale);

private:
    QCoro::Task<AppLocale> publish(AppLocale locale, bool followDevice);
    QCoro::Task<> refreshScope(AppLocale locale);
    void storeCatalog(AppLocale locale, TextCatalogPtr catalog);

    DeviceLocalesProvider m_deviceLocales;
    std::shared_ptr<CatalogueParts> m_parts;
    QHash<AppLocale, TextCatalogPtr> m_catalogs;
    QSet<AppLocale> m_loading;
    std::optional<AppLocale> m_published; // nothing: the undetermined locale
    bool m_followDevice = false;
    QPointer<LocaleScope> m_scope;
};

} // namespace parcelo
