#include "i18n/platformlocale.h"

#include <QLocale>
#include <QRegularExpression>

namespace parcelo {

namespace {

// Deprecated two-letter language subtags and their replacements. The deprecated
// three-letter codes of the same registry name none of the interface languages and
// not English, so they could never change a match and are left out.
struct Replacement
{
    const char16_t *from;
    const char16_t *to;
};
constexpr Replacement kLegacyCodes[] = {
    {u"in", u"id"},
    {u"iw", u"he"},
    {u"ji", u"yi"},
    {u"jw", u"jv"},
    {u"mo", u"ro"},
};

bool isAlpha(const QString &s)
{
    for (QChar c : s) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return !s.isEmpty();
}

bool isDigits(const QString &s)
{
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !s.isEmpty();
}

} // namespace

QString canonicalLanguageCode(const QString &code)
{
    for (const auto &r : kLegacyCodes) {
        if (code == QStringView(r.from))
            return QString::fromUtf16(r.to);
    }
    return code;
}

PlatformLocale::PlatformLocale(
    QString language, std::optional<QString> script, std::optional<QString> country)
    : languageCode(canonicalLanguageCode(language))
    , scriptCode(std::move(script))
    , countryCode(std::move(country))
{
}

PlatformLocale PlatformLocale::fromName(const QString &name)
{
    QString text = name;
    // POSIX names may carry an encoding or modifier: "de_DE.UTF-8@euro".
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        text.truncate(cut);
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[-_]")));
    PlatformLocale locale(parts.value(0).toLower());
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        if (i == 1 && p.size() == 4 && isAlpha(p)) {
            locale.scriptCode = p.left(1).toUpper() + p.mid(1).toLower();
        } else if ((p.size() == 2 && isAlpha(p)) || (p.size() == 3 && isDigits(p))) {
            locale.countryCode = p.toUpper();
            break;
        } else {
            break;
        }
    }
    return locale;
}

QList<PlatformLocale> systemPreferredLocales()
{
    QList<PlatformLocale> result;
    for (const QString &name : QLocale::system().uiLanguages()) {
        const PlatformLocale locale = PlatformLocale::fromName(name);
        if (!locale.languageCode.isEmpty() && !result.contains(locale))
            result.append(locale);
    }
    return result;
}

} // namespace parcelo
