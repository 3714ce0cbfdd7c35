/*
 * Forwards both language commands to the locale service, finishes when the service does and drops
 * the language it reports back.
 */
#include "i18n/localelanguageswitcher.h"

#include "i18n/localesettings.h"

namespace parcelo {

LocaleLanguageSwitcher::LocaleLanguageSwitcher(LocaleSettings &settings)
    : m_settings(settings)
{
}

QCoro::Task<> LocaleLanguageSwitcher::useLanguageTag(QString tag)
{
    co_await m_settings.setLocaleFromTag(std::move(tag));
}

QCoro::Task<> LocaleLanguageSwitcher::followDeviceLanguage()
{
    co_await m_settings.followDeviceLocale();
}

} // namespace parcelo
