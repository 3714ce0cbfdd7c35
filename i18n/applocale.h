#pragma once

#include <QString>
#include <array>
#include <optional>

namespace parcelo {

// The interface languages, in the order of every language list of the program.
enum class AppLocale {
    en,
    ar,
    cs,
    de,
    el,
    es,
    fi,
    fr,
    id,
    it,
    ja,
    ko,
    nl,
    pl,
    pt,
    ro,
    ru,
    sv,
    tr,
    uk,
    zhHans,
    zhHant
};

inline constexpr int kAppLocaleCount = 22;

// Every value in index order (English first).
const std::array<AppLocale, kAppLocaleCount> &allAppLocales();

// Lower-case language code ("zh" for both Chinese values).
QString languageCodeOf(AppLocale locale);
// Four-letter script code, or nothing ("Hans", "Hant" for the Chinese values).
std::optional<QString> scriptCodeOf(AppLocale locale);
// No value carries a country; kept so that matching reads like the tag it compares.
inline std::optional<QString> countryCodeOf(AppLocale)
{
    return std::nullopt;
}

// The value's name as written in code ("zhHans").
QString appLocaleName(AppLocale locale);
// "AppLocale." followed by the name.
QString toString(AppLocale locale);
// Language code, then the script code when there is one, joined by "-" ("zh-Hans").
// The stored language preference and the translation asset names use this form.
QString localeTag(AppLocale locale);
// The value whose tag equals the text exactly, or nothing.
std::optional<AppLocale> appLocaleFromTag(const QString &tag);

inline int indexOf(AppLocale locale)
{
    return static_cast<int>(locale);
}

} // namespace parcelo
