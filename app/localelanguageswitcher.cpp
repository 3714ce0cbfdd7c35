#include "app/localelanguageswitcher.h"

#include "i18n/localescope.h" // LocaleSettings holds a QPointer to it
#include "i18n/localesettings.h"

namespace parcelo {

QCoro::Task<> LocaleLanguageSwitcher::useLanguageTag(QString tag)
{
    co_await m_locales.setLocaleFromTag(std::move(tag));
}

QCoro::Task<> LocaleLanguageSwitcher::followDeviceLanguage()
{
    co_await m_locales.followDeviceLocale();
}

} // namespace parcelo
