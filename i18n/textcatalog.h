#pragma once

#include "i18n/textsections.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace parcelo {

// The catalogue of one interface language: every user-visible text, reached through a
// section and a key (currentTexts()->settings().groups().network()). English is the base
// and defines every key; another language answers the keys it translates and falls back
// to English for the rest. Immutable once built.
class TextCatalog : public TextCatalogSections
{
public:
    TextCatalog(TextCatalogMeta meta, std::shared_ptr<const CataloguePart> own,
        std::shared_ptr<const CataloguePart> english);

    // A new catalogue of the language from the given parts. English completes at once;
    // another language first waits for its translation part to be loaded (once per parts
    // object). Throws TranslationLoadError when the part cannot be loaded.
    static QCoro::Task<std::shared_ptr<const TextCatalog>> build(
        std::shared_ptr<CatalogueParts> parts, AppLocale locale,
        PluralRule cardinalRule = PluralRule(), QVariantMap overrides = QVariantMap());

    // Builds at once: always possible for English, and for another language only when its
    // part is loaded already (throws TranslationLoadError otherwise).
    static std::shared_ptr<const TextCatalog> buildSync(CatalogueParts &parts, AppLocale locale,
        PluralRule cardinalRule = {}, QVariantMap overrides = {});
};

using TextCatalogPtr = std::shared_ptr<const TextCatalog>;

} // namespace parcelo
