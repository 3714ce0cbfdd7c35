#pragma once

#include "core/settings/languageswitcher.h"

namespace parcelo {

class LocaleSettings;

// Lets core switch the interface language (the stored choice at start, the user's pick
// in the settings) without knowing the locale service.
class LocaleLanguageSwitcher : public LanguageSwitcher
{
public:
    explicit LocaleLanguageSwitcher(LocaleSettings &settings);

    QCoro::Task<> useLanguageTag(QString tag) override;
    QCoro::Task<> followDeviceLanguage() override;

private:
    LocaleSettings &m_settings;
};

} // namespace parcelo
