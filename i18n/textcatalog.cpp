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
    CatalogueParts &parts, AppLocale locale, PluralRule cardinalRule, QVariantMap overrides)
{
    if (locale != AppLocale::en && !parts.isLoaded(locale))
        throw TranslationLoadError(
            "translation part not loaded: " + localeTag(locale).toStdString());
    auto english = parts.load(AppLocale::en);
    auto own = locale == AppLocale::en ? english : parts.load(locale);
    return std::make_shared<const TextCatalog>(
        TextCatalogMeta {locale, std::move(overrides), std::move(cardinalRule)}, std::move(own),
        std::move(english));
}

QCoro::Task<std::shared_ptr<const TextCatalog>> TextCatalog::build(
    std::shared_ptr<CatalogueParts> parts, AppLocale locale, PluralRule cardinalRule,
    QVariantMap overrides)
{
    if (locale != AppLocale::en && !parts->isLoaded(locale)) {
        // Loading a part is the one step that yields to the event loop, so that a build
        // always completes after its caller has returned to the loop at least once.
        const std::chrono::milliseconds noDelay {0};
        co_await QCoro::sleepFor(noDelay);
        parts->load(locale);
    }
    co_return buildSync(*parts, locale, std::move(cardinalRule), std::move(overrides));
}

} // namespace parcelo
