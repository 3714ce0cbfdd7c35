/*
 * Turns a language's JSON text into a flat table of dotted paths and keeps the parsed result per
 * language. CatalogueParts::load() looks in its cache first, reads the embedded asset on a miss
 * and hands the bytes to parse(), which walks the tree and stores a text, a list or a set of
 * plural forms for each leaf. Input of an unexpected shape leaves as TranslationLoadError, and
 * nothing partly parsed is kept.
 */
#include "i18n/cataloguepart.h"

#include "i18n/translationassets.h"

#include <array>
#include <nlohmann/json.hpp>

namespace parcelo {

namespace {

using Json = nlohmann::ordered_json;

// Must stay in step with the category chain in parse(), whose last branch takes whatever name is
// not tested there as "other".
constexpr std::array<const char *, 6> kCategories {"zero", "one", "two", "few", "many", "other"};

// Tells counted texts from sections, as both are JSON objects: {"one": "...", "other": "..."} is
// plural, while {"one": "..."} lacks "other" and is walked as a section.
bool isPluralObject(const Json &node)
{
    if (!node.is_object() || node.empty() || !node.contains("other"))
        return false;
    for (const auto &[key, value] : node.items()) {
        if (!value.is_string()
            || std::find(kCategories.begin(), kCategories.end(), key) == kCategories.end())
            return false;
    }
    return true;
}

QString toQString(const Json &node)
{
    return QString::fromStdString(node.get<std::string>());
}

} // namespace

std::shared_ptr<const CataloguePart> CataloguePart::parse(const QByteArray &json)
{
    Json root;
    try {
        root = Json::parse(json.constData(), json.constData() + json.size());
    } catch (const Json::exception &e) {
        throw TranslationLoadError(std::string("invalid translation JSON: ") + e.what());
    }
    if (!root.is_object())
        throw TranslationLoadError("a translation must be a JSON object");

    auto part = std::make_shared<CataloguePart>();
    // A std::function, because the lambda has to call itself for nested sections.
    std::function<void(const Json &, const QString &)> walk = [&](const Json &node,
                                                                  const QString &prefix) {
        for (const auto &[key, value] : node.items()) {
            const QString path = prefix.isEmpty() ? QString::fromStdString(key)
                                                  : prefix + u'.' + QString::fromStdString(key);
            Entry entry;
            if (value.is_string()) {
                entry = toQString(value);
            } else if (value.is_array()) {
                QStringList items;
                for (const auto &item : value) {
                    if (!item.is_string())
                        throw TranslationLoadError(
                            "list items must be texts: " + path.toStdString());
                    items << toQString(item);
                }
                entry = items;
            } else if (isPluralObject(value)) {
                PluralForms forms;
                for (const auto &[category, text] : value.items()) {
                    const QString t = toQString(text);
                    if (category == "zero")
                        forms.zero = t;
                    else if (category == "one")
                        forms.one = t;
                    else if (category == "two")
                        forms.two = t;
                    else if (category == "few")
                        forms.few = t;
                    else if (category == "many")
                        forms.many = t;
                    else
                        forms.other = t;
                }
                entry = forms;
            } else if (value.is_object()) {
                // A section gets no entry of its own, only its leaves do, so an empty object
                // leaves no trace.
                walk(value, path);
                continue;
            } else {
                throw TranslationLoadError("unexpected value at " + path.toStdString());
            }
            part->m_entries.insert(path, std::move(entry));
            // ordered_json keeps the asset's key order, which the hash would lose.
            part->m_order << path;
        }
    };
    walk(root, QString());
    return part;
}

std::shared_ptr<const CataloguePart> CatalogueParts::load(AppLocale locale)
{
    if (const auto it = m_parts.constFind(locale); it != m_parts.constEnd())
        return *it;
    const auto bytes = TranslationAssets::read(locale);
    if (!bytes)
        throw TranslationLoadError(
            "translation asset missing: " + TranslationAssets::assetName(locale).toStdString());
    auto part = CataloguePart::parse(*bytes);
    // Reached only after a successful parse, so a failed language is not cached and the next call
    // reads it again.
    m_parts.insert(locale, part);
    return part;
}

// The pointer stays valid as long as the part lives, since a parsed part is not changed. With
// {"menu": {"open": "x"}}, "menu.open" finds the text and "menu" gives null.
const CataloguePart::Entry *CataloguePart::find(QStringView path) const
{
    const auto it = m_entries.constFind(path.toString());
    return it == m_entries.constEnd() ? nullptr : &*it;
}

} // namespace parcelo
