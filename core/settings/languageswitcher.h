#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace parcelo {

// The UI language switch that the translations layer implements. Core calls it when the
// stored language is applied at start and when the user picks a language.
class LanguageSwitcher
{
public:
    virtual ~LanguageSwitcher() = default;

    // Use the language that the tag names (a stored tag may name none; the
    // implementation then falls back as it does for any unknown tag).
    virtual QCoro::Task<> useLanguageTag(QString tag) = 0;
    // Follow the device's preferred languages.
    virtual QCoro::Task<> followDeviceLanguage() = 0;
};

} // namespace parcelo
