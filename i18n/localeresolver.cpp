/*
 * Picks the interface language for a tag or a list of device locales by scoring the supported
 * languages. Device locales are joined into tags and go through parseTag(), which splits the tag,
 * fills in a script implied by the region and calls bestMatch(). The base locale answers both for
 * English and for no match, so deviceLocale() has to tell the two apart itself. Nothing about a
 * request is kept between calls.
 */
#include "i18n/localeresolver.h"

#include <QRegularExpression>

namespace parcelo {

namespace {

// Regions where a language is written in one script: a tag that names the region but no
// script means that script (Linux names Taiwanese Chinese "zh_TW", and Qt lists "zh-TW"
// before "zh-Hant-TW").
struct ImpliedScript
{
    const char16_t *language;
    const char16_t *region;
    const char16_t *script;
};
constexpr ImpliedScript kImpliedScripts[] = {
    {u"zh", u"TW", u"Hant"},
    {u"zh", u"HK", u"Hant"},
    {u"zh", u"MO", u"Hant"},
    {u"zh", u"CN", u"Hans"},
    {u"zh", u"SG", u"Hans"},
};

std::optional<QString> impliedScript(const QString &language, const std::optional<QString> &region)
{
    if (!region)
        return std::nullopt;
    for (const ImpliedScript &implied : kImpliedScripts) {
        if (language == QStringView(implied.language) && *region == QStringView(implied.region))
            return QString::fromUtf16(implied.script);
    }
    return std::nullopt;
}

} // namespace

AppLocale LocaleResolver::bestMatch(const QString &language, const std::optional<QString> &script,
    const std::optional<QString> &country)
{
    AppLocale best = kBaseLocale;
    int bestScore = -1;
    for (AppLocale candidate : allAppLocales()) {
        const auto candidateScript = scriptCodeOf(candidate);
        const auto candidateCountry = countryCodeOf(candidate);
        // A language match gives 4, or 7 with the script; the last point also counts when script
        // and country are absent on both sides. "de" gives German 4 + 1 = 5, and "zh" with "Hant"
        // and "TW" gives zhHant 7 against 4 for zhHans.
        int score = 0;
        if (languageCodeOf(candidate) == language)
            score = (script && candidateScript == script) ? 7 : 4;
        if (country && candidateCountry == country)
            score += 2;
        if (candidateScript == script && candidateCountry == country)
            score += 1;
        // Strictly greater, so a tie goes to the earlier language: a bare "zh" scores 4 for both
        // Chinese values and yields zhHans.
        if (score > bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    // An unknown language can still collect the single point for equal script and country, which
    // must not count as a match.
    return bestScore < kMinimumScore ? kBaseLocale : best;
}

AppLocale LocaleResolver::toAppLocale(const PlatformLocale &locale)
{
    return bestMatch(locale.languageCode, locale.scriptCode, std::nullopt);
}

AppLocale LocaleResolver::parseTag(const QString &tag)
{
    // Language of 2-3 lower-case letters, optional script of four letters, optional region
    // of two upper-case letters or three digits; "-" or "_" between the parts.
    static const QRegularExpression pattern(
        QStringLiteral("^([a-z]{2,3})(?:[_-]([A-Za-z]{4}))?(?:[_-]([A-Z]{2}|[0-9]{3}))?$"));
    const auto match = pattern.match(tag);
    if (!match.hasMatch())
        return kBaseLocale;
    std::optional<QString> script;
    if (match.hasCaptured(2)) {
        // Script subtags are case-insensitive; "zh-hant" means Traditional Chinese too.
        const QString s = match.captured(2);
        script = s.left(1).toUpper() + s.mid(1).toLower();
    }
    std::optional<QString> region;
    if (match.hasCaptured(3))
        region = match.captured(3);
    const QString language = match.captured(1);
    // An explicit script wins over the region: "zh-Hans-TW" stays Hans, while "zh_TW" becomes
    // Hant.
    if (!script)
        script = impliedScript(language, region);
    return bestMatch(language, script, region);
}

AppLocale LocaleResolver::deviceLocale(const QList<PlatformLocale> &preferred)
{
    for (const PlatformLocale &locale : preferred) {
        QStringList parts {locale.languageCode};
        if (locale.scriptCode)
            parts << *locale.scriptCode;
        if (locale.countryCode)
            parts << *locale.countryCode;
        const AppLocale parsed = parseTag(parts.join(u'-'));
        if (parsed != kBaseLocale)
            return parsed;
        // The base locale came back: an English entry ends the search, an unsupported one lets the
        // next be tried. Hebrew then German gives German; Hebrew, English, German gives English.
        if (canonicalLanguageCode(locale.languageCode) == u"en")
            return kBaseLocale;
    }
    return kBaseLocale;
}

QList<PlatformLocale> LocaleResolver::supportedLocales()
{
    QList<PlatformLocale> result;
    for (AppLocale locale : allAppLocales())
        result.append(PlatformLocale(languageCodeOf(locale), scriptCodeOf(locale)));
    return result;
}

} // namespace parcelo
