#pragma once

#include "core/settings/languageswitcher.h"

namespace parcelo {

class LocaleSettings;

// Lets the core's preferences and settings switch the language of the process-wide
// locale service without knowing the translations layer.
class LocaleLanguageSwitcher : public LanguageSwitcher
{
public:
    explicit LocaleLanguageSwitcher(LocaleSettings &locales)
        : m_locales(locales)
    {
    }

    QCoro::Task<> useLanguageTag(QString tag) override;
    QCoro::Task<> followDeviceLanguage() override;

private:
    LocaleSettings &m_locales;
};

} // namespace parcelo
