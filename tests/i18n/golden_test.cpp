/*
 * Compares a table of fixed texts with the translation assets. All assets are parsed first and
 * stored by language tag; then each table entry's dotted key is followed through its language's
 * JSON tree and the value found there is compared.
 */
#include "i18n/cataloguepart.h"
#include "i18n/translationassets.h"

#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace parcelo;

namespace {

// Every text whose wording is fixed for the product (English, the language names, the
// given translations, plural forms, the later keys' tables) must be in the assets exactly.
TEST(CatalogGoldenTest, AssetsHoldEveryFixedText)
{
    QFile file(QStringLiteral(PARCELO_TEST_DATA "/i18n/golden.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto golden
        = nlohmann::ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size());
    ASSERT_TRUE(golden.is_array());
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(golden.empty());

    std::map<std::string, nlohmann::ordered_json> assets;
    for (AppLocale locale : allAppLocales()) {
        const auto asset = TranslationAssets::read(locale);
        ASSERT_TRUE(asset) << localeTag(locale).toStdString();
        assets[localeTag(locale).toStdString()]
            = nlohmann::ordered_json::parse(asset->constData(), asset->constData() + asset->size());
    }

    for (const auto &entry : golden) {
        const std::string lang = entry.at("lang").get<std::string>();
        const std::string key = entry.at("key").get<std::string>();
        ASSERT_TRUE(assets.count(lang)) << lang;
        const nlohmann::ordered_json *node = &assets[lang];
        bool found = true;
        // Follows the key one part at a time. For "a.b" the first round takes "a" and sets start
        // to 2; the second finds no further dot, takes "b" and leaves node on the value.
        size_t start = 0;
        while (found) {
            const size_t dot = key.find('.', start);
            const std::string part
                = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            // Also ends the walk when the key goes deeper than the tree, where node is a text and
            // not an object.
            if (!node->is_object() || !node->contains(part)) {
                found = false;
                break;
            }
            node = &node->at(part);
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        if (!found) {
            ADD_FAILURE() << lang << " " << key << ": missing";
            // Goes on with the next entry, so one run reports all missing keys.
            continue;
        }
        // Object comparison ignores order; plural forms are compared by category.
        EXPECT_EQ(*node, entry.at("value")) << lang << " " << key;
    }
}

} // namespace
