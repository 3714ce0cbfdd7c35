#pragma once

#include "i18n/applocale.h"
#include "i18n/cataloguepart.h"
#include "i18n/pluralrule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <initializer_list>
#include <memory>

namespace parcelo {

// The metadata of one language's catalogue.
struct TextCatalogMeta
{
    AppLocale locale = AppLocale::en;
    // Carried and handed on when a catalogue is rebuilt; no text reads it.
    QVariantMap overrides;
    // The configured cardinal rule; empty means the built-in rule of the language.
    PluralRule cardinalRule;
};

// One named parameter of a text. Whole numbers are inserted as plain decimal digits,
// texts unchanged.
struct TextArg
{
    TextArg(QStringView name, const QString &value)
        : name(name.toString())
        , value(value)
    {
    }
    TextArg(QStringView name, qint64 value)
        : name(name.toString())
        , value(QString::number(value))
    {
    }
    TextArg(QStringView name, int value)
        : TextArg(name, qint64(value))
    {
    }

    QString name;
    QString value;
};

// Replaces every {name} of the template by the value of that parameter, in one pass:
// a value that itself contains braces is never expanded again. Unknown names stay.
QString substituteParameters(const QString &pattern, std::initializer_list<TextArg> args);
QString substituteParameters(const QString &pattern, const QList<TextArg> &args);

// The texts of one language with the English fallback: a key the language does not
// supply is answered by the English part. Lookups by dotted key path.
class TextLookup
{
public:
    TextLookup(TextCatalogMeta meta, std::shared_ptr<const CataloguePart> own,
        std::shared_ptr<const CataloguePart> english);
    virtual ~TextLookup() = default;
    TextLookup(const TextLookup &) = delete;
    TextLookup &operator=(const TextLookup &) = delete;

    const TextCatalogMeta &meta() const { return m_meta; }
    AppLocale locale() const { return m_meta.locale; }

    // A fixed text; the path itself when no part knows it (a programming error made visible).
    QString text(QStringView path) const;
    // A text with named parameters.
    QString format(QStringView path, std::initializer_list<TextArg> args) const;
    QString format(QStringView path, const QList<TextArg> &args) const;
    // A counted text: the form chosen for the count, with the parameters inserted (the
    // count is usually one of them, named n).
    QString plural(QStringView path, qint64 count, std::initializer_list<TextArg> args) const;
    QString plural(QStringView path, qint64 count, const QList<TextArg> &args) const;
    // A list of texts (a new list on every call).
    QStringList list(QStringView path) const;

    // Whether the language's own part supplies the key (no English fallback involved).
    bool suppliesOwn(QStringView path) const;

private:
    template <typename T> const T *entry(QStringView path, bool *fromEnglish = nullptr) const;
    const PluralRule &builtInRule() const;

    TextCatalogMeta m_meta;
    std::shared_ptr<const CataloguePart> m_own;
    std::shared_ptr<const CataloguePart> m_english;
    // Resolved on first use: resolving an unknown code prints a warning once.
    mutable PluralRule m_builtInRule;
};

} // namespace parcelo
