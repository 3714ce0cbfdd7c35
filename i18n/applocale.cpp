/*
 * Maps each application locale to its name, language and script through one table indexed by the
 * enum's numeric value. Tags are composed from those parts, and parsing a tag composes the tag of
 * each locale in turn until one is equal, so the two directions cannot drift apart.
 */
#include "i18n/applocale.h"

namespace parcelo {

namespace {

struct LocaleInfo
{
    const char16_t *name;
    const char16_t *language;
    const char16_t *script; // nullptr when the language has none
};

// Rows must stand in the order of the AppLocale enumerators, since info() uses the enumerator's
// value as the index.
constexpr std::array<LocaleInfo, kAppLocaleCount> kLocales {{
    {u"en", u"en", nullptr},
    {u"ar", u"ar", nullptr},
    {u"cs", u"cs", nullptr},
    {u"de", u"de", nullptr},
    {u"el", u"el", nullptr},
    {u"es", u"es", nullptr},
    {u"fi", u"fi", nullptr},
    {u"fr", u"fr", nullptr},
    {u"id", u"id", nullptr},
    {u"it", u"it", nullptr},
    {u"ja", u"ja", nullptr},
    {u"ko", u"ko", nullptr},
    {u"nl", u"nl", nullptr},
    {u"pl", u"pl", nullptr},
    {u"pt", u"pt", nullptr},
    {u"ro", u"ro", nullptr},
    {u"ru", u"ru", nullptr},
    {u"sv", u"sv", nullptr},
    {u"tr", u"tr", nullptr},
    {u"uk", u"uk", nullptr},
    {u"zhHans", u"zh", u"Hans"},
    {u"zhHant", u"zh", u"Hant"},
}};

const LocaleInfo &info(AppLocale locale)
{
    // at() throws std::out_of_range for a value beyond the table.
    return kLocales.at(static_cast<size_t>(locale));
}

} // namespace

const std::array<AppLocale, kAppLocaleCount> &allAppLocales()
{
    static const auto all = [] {
        std::array<AppLocale, kAppLocaleCount> values {};
        for (int i = 0; i < kAppLocaleCount; ++i)
            values[size_t(i)] = static_cast<AppLocale>(i);
        return values;
    }();
    return all;
}

QString languageCodeOf(AppLocale locale)
{
    return QString::fromUtf16(info(locale).language);
}

std::optional<QString> scriptCodeOf(AppLocale locale)
{
    if (!info(locale).script)
        return std::nullopt;
    return QString::fromUtf16(info(locale).script);
}

QString appLocaleName(AppLocale locale)
{
    return QString::fromUtf16(info(locale).name);
}

QString toString(AppLocale locale)
{
    return QStringLiteral("AppLocale.") + appLocaleName(locale);
}

QString localeTag(AppLocale locale)
{
    QString tag = languageCodeOf(locale);
    // zhHans gives "zh-Hans", while de has no script and stays "de".
    if (const auto script = scriptCodeOf(locale))
        tag += u'-' + *script;
    return tag;
}

std::optional<AppLocale> appLocaleFromTag(const QString &tag)
{
    for (AppLocale locale : allAppLocales()) {
        // Equality is exact and case-sensitive: neither "zh" nor "zh-hans" finds a locale.
        if (localeTag(locale) == tag)
            return locale;
    }
    return std::nullopt;
}

} // namespace parcelo
