#pragma once

#include "i18n/applocale.h"
#include "i18n/platformlocale.h"

#include <QList>
#include <QString>
#include <optional>

namespace parcelo {

// Turns any locale the system or the stored preference names into an interface
// language. Pure and synchronous; English answers whenever nothing matches well.
class LocaleResolver
{
public:
    static constexpr AppLocale kBaseLocale = AppLocale::en;
    // A best score below this means "no real match": the answer is the base locale.
    static constexpr int kMinimumScore = 2;

    // Scores every language in index order; the first strictly best one wins.
    static AppLocale bestMatch(const QString &language, const std::optional<QString> &script,
        const std::optional<QString> &country);

    // A platform locale is matched on language and script; its country is not used.
    static AppLocale toAppLocale(const PlatformLocale &locale);
    static AppLocale toAppLocale(AppLocale locale) { return locale; }

    // A stored language tag ("zh-Hans", "pt_BR", "es-419"); a tag that does not parse
    // gives the base locale. A region that implies the script (zh-TW, zh-HK, zh-MO:
    // Traditional; zh-CN, zh-SG: Simplified) counts as that script when none is given.
    static AppLocale parseTag(const QString &tag);

    // The first preferred locale that names an interface language; an English entry
    // ends the search.
    static AppLocale deviceLocale(const QList<PlatformLocale> &preferred);

    // The languages as platform locales (language and script, no country), in index
    // order: what the UI toolkit is told it supports.
    static QList<PlatformLocale> supportedLocales();
};

} // namespace parcelo
