/*
 * Answers text lookups by path from a language's own part first and from the English part second,
 * then fills in parameters. The typed lookup in entry() feeds the public readers, which differ in
 * the type they ask for and in what they return on a miss. Counted texts also pass through a
 * plural rule before their parameters are inserted. The parts are shared and only read; the one
 * thing that changes after construction is the cached built-in rule.
 */
#include "i18n/textlookup.h"

namespace parcelo {

QString substituteParameters(const QString &pattern, std::initializer_list<TextArg> args)
{
    return substituteParameters(pattern, QList<TextArg>(args));
}

QString substituteParameters(const QString &pattern, const QList<TextArg> &args)
{
    QString result;
    result.reserve(pattern.size() + 16);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'{') {
            const qsizetype close = pattern.indexOf(u'}', i + 1);
            // Without a closing brace indexOf gives -1, and the opening brace is copied as
            // ordinary text.
            if (close > i) {
                const QStringView name = QStringView(pattern).mid(i + 1, close - i - 1);
                const TextArg *match = nullptr;
                // The first argument of a name wins when a name is given twice.
                for (const TextArg &arg : args) {
                    if (arg.name == name) {
                        match = &arg;
                        break;
                    }
                }
                if (match) {
                    result += match->value;
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown name only the brace is copied and the scan resumes right behind it. In
        // "{x {n}" the name "x {n" matches nothing, yet {n} is still found and replaced later.
        result += c;
        ++i;
    }
    return result;
}

TextLookup::TextLookup(TextCatalogMeta meta, std::shared_ptr<const CataloguePart> own,
    std::shared_ptr<const CataloguePart> english)
    : m_meta(std::move(meta))
    , m_own(std::move(own))
    , m_english(std::move(english))
{
}

// An own entry of another type than T counts as missing and falls through to English. The flag is
// also set to true when nothing is found, so it means something only with a non-null result. The
// pointer refers into a part, which this object keeps alive.
template <typename T> const T *TextLookup::entry(QStringView path, bool *fromEnglish) const
{
    if (m_own) {
        if (const auto *e = m_own->find(path); e && std::holds_alternative<T>(*e)) {
            if (fromEnglish)
                *fromEnglish = false;
            return &std::get<T>(*e);
        }
    }
    if (fromEnglish)
        *fromEnglish = true;
    if (m_english) {
        if (const auto *e = m_english->find(path); e && std::holds_alternative<T>(*e))
            return &std::get<T>(*e);
    }
    return nullptr;
}

QString TextLookup::text(QStringView path) const
{
    const QString *t = entry<QString>(path);
    return t ? *t : path.toString();
}

QString TextLookup::format(QStringView path, std::initializer_list<TextArg> args) const
{
    return format(path, QList<TextArg>(args));
}

QString TextLookup::format(QStringView path, const QList<TextArg> &args) const
{
    const QString *t = entry<QString>(path);
    return t ? substituteParameters(*t, args) : path.toString();
}

QString TextLookup::plural(
    QStringView path, qint64 count, std::initializer_list<TextArg> args) const
{
    return plural(path, count, QList<TextArg>(args));
}

QString TextLookup::plural(QStringView path, qint64 count, const QList<TextArg> &args) const
{
    bool fromEnglish = false;
    const PluralForms *forms = entry<PluralForms>(path, &fromEnglish);
    if (!forms)
        return path.toString();
    QString chosen;
    // A configured rule goes first, even for a text that came from English. Otherwise the rule
    // must follow the language of the text found, since the forms were written for that language's
    // categories.
    if (m_meta.cardinalRule) {
        chosen = m_meta.cardinalRule(count, *forms);
    } else if (fromEnglish) {
        // An English text keeps the English rule unless the language configured one.
        static const PluralRule english = pluralResolverFor(QStringLiteral("en"));
        chosen = english(count, *forms);
    } else {
        chosen = builtInRule()(count, *forms);
    }
    return substituteParameters(chosen, args);
}

QStringList TextLookup::list(QStringView path) const
{
    const QStringList *l = entry<QStringList>(path);
    return l ? *l : QStringList();
}

bool TextLookup::suppliesOwn(QStringView path) const
{
    // Accepts an entry of any type, so this can be true while text() still answers in English
    // because the own entry is, say, a list.
    return m_own && m_own->find(path) != nullptr;
}

const PluralRule &TextLookup::builtInRule() const
{
    // An empty function marks the rule as not resolved yet.
    if (!m_builtInRule)
        m_builtInRule = pluralResolverFor(languageCodeOf(m_meta.locale));
    return m_builtInRule;
}

} // namespace parcelo
