#pragma once

#include "i18n/applocale.h"
#include "i18n/pluralrule.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <variant>

namespace parcelo {

// A translation part that could not be read or parsed.
class TranslationLoadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One language's texts as its asset holds them, flattened to dotted key paths
// ("settings.groups.network"). Sections are JSON objects, counted keys objects of
// plural forms, lists arrays. Immutable once parsed.
class CataloguePart
{
public:
    using Entry = std::variant<QString, PluralForms, QStringList>;

    // Throws TranslationLoadError when the bytes are not a catalogue.
    static std::shared_ptr<const CataloguePart> parse(const QByteArray &json);

    const Entry *find(QStringView path) const;
    // Key paths in the order of the asset.
    const QStringList &paths() const { return m_order; }

private:
    QHash<QString, Entry> m_entries;
    QStringList m_order;
};

// The parts a locale service has read from the embedded assets, each read once and kept.
// Owned by its service (shared with the catalogue builds it runs), so two services, or two
// tests, never see each other's loading.
class CatalogueParts
{
public:
    // The language's part, read on first use. Throws TranslationLoadError.
    std::shared_ptr<const CataloguePart> load(AppLocale locale);
    bool isLoaded(AppLocale locale) const { return m_parts.contains(locale); }

private:
    QHash<AppLocale, std::shared_ptr<const CataloguePart>> m_parts;
};

} // namespace parcelo
