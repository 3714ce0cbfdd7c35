/*
 * Pins how a description of a language from outside becomes one of the app's locales. Tables of
 * inputs and expected values cover three ways in: separate language, script and country codes, a
 * tag as text, and the system's ordered list of preferred languages. English is the answer
 * whenever nothing fits, so a result of English does not tell a bad input from a real match. The
 * last tests cover the list of supported locales, the reading of system locale names, and the
 * tags.
 */
#include "i18n/localeresolver.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace parcelo;

namespace {

// A null pointer stands for a part that was not given, which is not the same as an empty string.
std::optional<QString> opt(const char *s)
{
    return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
}

struct MatchCase
{
    const char *language;
    const char *script;
    const char *country;
    AppLocale expected;
};

TEST(LocaleResolverTest, BestMatchScoresLanguageScriptAndCountry)
{
    // Language outweighs script: "xx" with "Hans" goes to English, although zhHans shares the
    // script.
    const MatchCase cases[] = {
        {"zh", nullptr, nullptr, AppLocale::zhHans}, // 4 for both Chinese values, the earlier wins
        {"zh", "Hant", nullptr, AppLocale::zhHant},
        {"zh", "Hant", "TW", AppLocale::zhHant}, // 7 against 4
        {"zh", "Hans", "CN", AppLocale::zhHans},
        {"de", nullptr, nullptr, AppLocale::de},
        {"de", nullptr, "AT", AppLocale::de}, // 4: no value has a country
        {"en", nullptr, "US", AppLocale::en},
        {"pt", nullptr, "BR", AppLocale::pt},
        {"xx", nullptr, nullptr, AppLocale::en}, // score 1 only
        {"xx", "Hans", nullptr, AppLocale::en},
        {"uk", nullptr, nullptr, AppLocale::uk},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            LocaleResolver::bestMatch(QString::fromUtf8(c.language), opt(c.script), opt(c.country)),
            c.expected)
            << c.language << " " << (c.script ? c.script : "-") << " "
            << (c.country ? c.country : "-");
    }
}

TEST(LocaleResolverTest, ParseTagAcceptsOnlyTheTagPattern)
{
    // The whole text must fit the pattern; nothing is trimmed or searched for, so " de" and "[de]"
    // do not give German. Both "-" and "_" separate the parts. One bad part spoils the tag:
    // "zh-hans-cn" gives English, not zhHans, because of its lower-case region. "xx-YY" has the
    // right shape but names no supported language, and ends in English as well.
    const std::pair<const char *, AppLocale> cases[] = {
        {"", AppLocale::en},
        {"EN", AppLocale::en},
        {"english", AppLocale::en},
        {"ru", AppLocale::ru},
        {"de", AppLocale::de},
        {"de_DE", AppLocale::de},
        {"zh-Hans", AppLocale::zhHans},
        {"zh_Hant", AppLocale::zhHant},
        {"zh-Hant-TW", AppLocale::zhHant},
        {"zh-hant", AppLocale::zhHant}, // script subtags are case-insensitive
        // A region that implies the script resolves as that script does.
        {"zh-TW", AppLocale::zhHant},
        {"zh_HK", AppLocale::zhHant},
        {"zh-MO", AppLocale::zhHant},
        {"zh-CN", AppLocale::zhHans},
        {"zh-SG", AppLocale::zhHans},
        {"zh-Hans-TW", AppLocale::zhHans}, // a script given wins over the region
        {"pt-BR", AppLocale::pt},
        {"es-419", AppLocale::es},
        {"zh-hans-cn", AppLocale::en}, // region must be upper case
        {"en-US-x", AppLocale::en},
        {"xx-YY", AppLocale::en},
        {"xx", AppLocale::en},
        {"[de]", AppLocale::en},
        {"fil", AppLocale::en},
        {" de", AppLocale::en},
    };
    for (const auto &[tag, expected] : cases)
        EXPECT_EQ(LocaleResolver::parseTag(QString::fromUtf8(tag)), expected) << "'" << tag << "'";
}

TEST(LocaleResolverTest, DeviceLocaleTakesTheFirstSupportedEntryAndStopsAtEnglish)
{
    using L = QList<PlatformLocale>;
    // An entry in an unsupported language is passed over, but a real English entry ends the
    // search: nb, sv gives Swedish, while en, de gives English. The two must be told apart,
    // although both would resolve to English on their own. The empty braces inside an entry stand
    // for no script.
    const std::pair<L, AppLocale> cases[] = {
        {{}, AppLocale::en},
        {{PlatformLocale(u"fr"_s, {}, u"CA"_s), PlatformLocale(u"de"_s, {}, u"DE"_s)},
            AppLocale::fr},
        {{PlatformLocale(u"en"_s, {}, u"GB"_s), PlatformLocale(u"de"_s, {}, u"DE"_s)},
            AppLocale::en},
        {{PlatformLocale(u"nb"_s, {}, u"NO"_s), PlatformLocale(u"sv"_s, {}, u"SE"_s)},
            AppLocale::sv},
        {{PlatformLocale(u"zh"_s, u"Hant"_s, u"TW"_s)}, AppLocale::zhHant},
        {{PlatformLocale(u"zh"_s, {}, u"CN"_s)}, AppLocale::zhHans},
        // What Qt lists for LANG=zh_TW.UTF-8 and zh_HK.UTF-8: the region-only name first.
        {{PlatformLocale::fromName(u"zh-TW"_s), PlatformLocale::fromName(u"zh-Hant-TW"_s),
             PlatformLocale::fromName(u"zh"_s)},
            AppLocale::zhHant},
        {{PlatformLocale::fromName(u"zh_HK.UTF-8"_s)}, AppLocale::zhHant},
        {{PlatformLocale(u"xx"_s), PlatformLocale(u"ja"_s)}, AppLocale::ja},
        // A legacy code is read as its current one: "in" is Indonesian, "iw" Hebrew.
        {{PlatformLocale(u"in"_s, {}, u"ID"_s)}, AppLocale::id},
        {{PlatformLocale(u"iw"_s), PlatformLocale(u"it"_s)}, AppLocale::it},
        {{PlatformLocale(u"mo"_s)}, AppLocale::ro},
    };
    for (const auto &[preferred, expected] : cases) {
        // Collected only to name the failing case in the message.
        QStringList names;
        for (const auto &l : preferred)
            names << l.languageCode;
        EXPECT_EQ(LocaleResolver::deviceLocale(preferred), expected)
            << names.join(u',').toStdString();
    }
}

TEST(LocaleResolverTest, ToAppLocaleIgnoresTheCountry)
{
    // A value that already is an app locale comes back unchanged; a platform locale is matched,
    // and one with an unknown language gives English.
    EXPECT_EQ(LocaleResolver::toAppLocale(AppLocale::ko), AppLocale::ko);
    EXPECT_EQ(LocaleResolver::toAppLocale(PlatformLocale(u"zh"_s, u"Hant"_s, u"HK"_s)),
        AppLocale::zhHant);
    EXPECT_EQ(LocaleResolver::toAppLocale(PlatformLocale(u"und"_s)), AppLocale::en);
}

TEST(LocaleResolverTest, SupportedLocalesAreTheLanguagesInIndexOrder)
{
    const auto supported = LocaleResolver::supportedLocales();
    // Must hold before the fixed positions below are read, since at() may not be called out of
    // range.
    ASSERT_EQ(supported.size(), kAppLocaleCount);
    EXPECT_EQ(supported.first(), PlatformLocale(u"en"_s));
    // Pins positions, not just membership: a language inserted before these two shifts them and
    // fails here.
    EXPECT_EQ(supported.at(20), PlatformLocale(u"zh"_s, u"Hans"_s));
    EXPECT_EQ(supported.at(21), PlatformLocale(u"zh"_s, u"Hant"_s));
    // With no country on any supported value, a request such as "de" with "AT" can match on the
    // language alone.
    for (const auto &l : supported)
        EXPECT_FALSE(l.countryCode.has_value());
}

TEST(LocaleResolverTest, PlatformLocaleReadsSystemNames)
{
    // Reading system names is more lenient than parseTag: an encoding suffix such as ".UTF-8" is
    // dropped and "latn" becomes "Latn". A region may be digits, as in "es-419", and the legacy
    // "in" compares equal to "id".
    const std::pair<const char *, PlatformLocale> cases[] = {
        {"de-DE", PlatformLocale(u"de"_s, {}, u"DE"_s)},
        {"de_AT.UTF-8", PlatformLocale(u"de"_s, {}, u"AT"_s)},
        {"zh-Hant-TW", PlatformLocale(u"zh"_s, u"Hant"_s, u"TW"_s)},
        {"sr-latn", PlatformLocale(u"sr"_s, u"Latn"_s)},
        {"es-419", PlatformLocale(u"es"_s, {}, u"419"_s)},
        {"en", PlatformLocale(u"en"_s)},
        {"in-ID", PlatformLocale(u"id"_s, {}, u"ID"_s)},
    };
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(PlatformLocale::fromName(QString::fromUtf8(name)), expected) << name;
}

TEST(AppLocaleTest, TagsAndNames)
{
    EXPECT_EQ(localeTag(AppLocale::en), u"en");
    EXPECT_EQ(localeTag(AppLocale::zhHans), u"zh-Hans");
    EXPECT_EQ(toString(AppLocale::zhHant), u"AppLocale.zhHant");
    // The round trip also proves the tags distinct: if two locales shared one, at least one of
    // them would not come back as itself.
    for (AppLocale l : allAppLocales())
        EXPECT_EQ(appLocaleFromTag(localeTag(l)), l);
    // This lookup wants the exact tag, unlike parseTag, which takes a script in lower case.
    EXPECT_EQ(appLocaleFromTag(u"zh-hans"_s), std::nullopt);
}

} // namespace
