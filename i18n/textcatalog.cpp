#include "i18n/textcatalog.h"

#include <QCoro/QCoroTimer>
#include <chrono>

namespace parcelo {

TextCatalog::TextCatalog(TextCatalogMeta meta, std::shared_ptr<const CataloguePart> own,
    std::shared_ptr<const CataloguePart> english)
    : TextCatalogSections(std::move(meta), std::move(own), std::move(english))
{
}

std::shared_ptr<const TextCatalog> TextCatalog::buildSync(
    AppLocale locale, PluralRule cardinalRule, QVariantMap overrides)
{
    if (locale != AppLocale::en && !CataloguePart::isLoaded(locale))
        throw TranslationLoadError(
            "translation part not loaded: " + localeTag(locale).toStdString());
    auto english = CataloguePart::load(AppLocale::en);
    auto own = locale == AppLocale::en ? english : CataloguePart::load(locale);
    return std::make_shared<const TextCatalog>(
        TextCatalogMeta {locale, std::move(overrides), std::move(cardinalRule)}, std::move(own),
        std::move(english));
}

QCoro::Task<std::shared_ptr<const TextCatalog>> TextCatalog::build(
    AppLocale locale, PluralRule cardinalRule, QVariantMap overrides)
{
    if (locale != AppLocale::en && !CataloguePart::isLoaded(locale)) {
        // Loading a part is the one step that yields to the event loop, so that a build
        // always completes after its caller has returned to the loop at least once.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        CataloguePart::load(locale);
    }
    co_return buildSync(locale, std::move(cardinalRule), std::move(overrides));
}

} // namespace parcelo
