/*
 * Covers the text catalogue from loading to finished sentence: building it for a locale, reading
 * texts through its nested sections, inserting parameters, choosing plural forms and falling back
 * to English. A catalogue is made from a language's own part and the English part, plus metadata
 * that may hold a plural rule; without one, the language's own rule applies. Most tests build from
 * the real assets, while the fallback test passes its parts in directly. The last test covers
 * reading and exporting the asset files themselves.
 */
#include "i18n/textcatalog.h"
#include "i18n/translationassets.h"
#include "qstringprinter.h"
#include "testutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace Qt::StringLiterals;

namespace {

// Uses a new CatalogueParts on each call, so no test depends on parts that another one has loaded.
// An empty rule leaves the language's own rule in force.
TextCatalogPtr built(AppLocale locale, PluralRule rule = {})
{
    return test::runTask(
        TextCatalog::build(std::make_shared<CatalogueParts>(), locale, std::move(rule)));
}

TEST(TextCatalogTest, EnglishIsBuiltAtOnceWithEmptyMetadata)
{
    auto task = TextCatalog::build(std::make_shared<CatalogueParts>(), AppLocale::en);
    // Checked before the task is run: English must be available without waiting.
    EXPECT_TRUE(task.isReady());
    const TextCatalogPtr en = test::runTask(std::move(task));
    EXPECT_EQ(en->meta().locale, AppLocale::en);
    EXPECT_FALSE(en->meta().cardinalRule);
    EXPECT_TRUE(en->meta().overrides.isEmpty());
    EXPECT_EQ(en->appName(), u"Parcelo");
    EXPECT_EQ(en->languageName(), u"English");
    EXPECT_EQ(en->settings().passwordState().set(), u"••••••");
    EXPECT_EQ(en->serverError().message(),
        u"Other devices cannot connect. Select \"Restart Server\" to fix this.");
    EXPECT_EQ(en->confirm().resetMessage(),
        u"This will:\n- delete received files from disk\n- remove all paired devices\n- reset "
        u"settings to "
        u"defaults\n\nRestart the app for changes to take effect.");
}

TEST(TextCatalogTest, EachBuildIsANewCatalogueWithItsOwnMetadata)
{
    // An override whose text differs from any real one, so that the metadata check below can only
    // pass if this very map was kept.
    const QVariantMap overrides {{u"settings.homepage"_s, u"x"_s}};
    const TextCatalogPtr a = test::runTask(TextCatalog::build(
        std::make_shared<CatalogueParts>(), AppLocale::de, genericPluralRule, overrides));
    const TextCatalogPtr b = built(AppLocale::de);
    // Compares pointers: the same language built twice gives two catalogues, which can therefore
    // differ in their metadata.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->meta().locale, AppLocale::de);
    EXPECT_EQ(a->meta().overrides, overrides);
    EXPECT_TRUE(a->meta().cardinalRule);
    EXPECT_FALSE(b->meta().cardinalRule);
    EXPECT_EQ(a->devices().title(), b->devices().title());
    EXPECT_EQ(b->devices().title(), u"Geräte");
}

TEST(TextCatalogTest, SectionsAreCreatedOnceAndKept)
{
    const TextCatalogPtr c = built(AppLocale::fr);
    // Compares addresses, not texts: a section created anew at each call would fail, here as well
    // as at the nested levels below.
    EXPECT_EQ(&c->settings(), &c->settings());
    EXPECT_EQ(&c->settings().groups(), &c->settings().groups());
    EXPECT_EQ(&c->welcome().features().item2(), &c->welcome().features().item2());
}

TEST(TextCatalogTest, ParametersAreInsertedByNameInEachLanguagesOrder)
{
    const TextCatalogPtr en = built(AppLocale::en);
    const TextCatalogPtr ko = built(AppLocale::ko);
    const TextCatalogPtr ja = built(AppLocale::ja);
    const TextCatalogPtr cs = built(AppLocale::cs);
    // The code is passed first but the device stands first in the text, so values are placed by
    // parameter name and not by position.
    EXPECT_EQ(
        en->errors().pairingFailedCode(404, u"Desk"_s), u"Desk: Pairing failed with error #404");
    EXPECT_EQ(
        cs->errors().pairingFailedCode(404, u"Desk"_s), u"Desk: Párování selhalo s chybou č. 404");
    EXPECT_EQ(en->deviceEdit().portNote(41284), u"The port is optional. Default: 41284.");
    // Passed as done, total, yet Korean shows the total first; its text alone decides the order.
    EXPECT_EQ(ko->progress().sizeOf(u"1 MB"_s, u"5 MB"_s), u"5 MB 중 1 MB");
    EXPECT_EQ(ja->progress().receivingFiles(2, 7), u"7 個中 2 個のファイルを受信中");
    EXPECT_EQ(en->uploadSummary().stats(u"5 MB"_s, u"1 MB"_s, u"5s"_s),
        u"Size: 5 MB\nTime: 5s\nSpeed: 1 MB/s");
    // Values are inserted as they are: no grouping, no second expansion, no trimming.
    EXPECT_EQ(en->notices().deletedCount(123456), u"(123456) Deleted permanently");
    // The value itself looks like a placeholder. It must stay as it is, and so must its trailing
    // space, which rules out a second pass over the result.
    EXPECT_EQ(en->notices().pairedWith(u"{device} "_s), u"Paired with {device} ");
    EXPECT_EQ(
        built(AppLocale::fr)->notices().uploadCanceledBy(QString()), u" : Téléversement annulé");
    // Looks at the first four characters only: the number opens the text in plain digits, without
    // a thousands separator.
    EXPECT_EQ(built(AppLocale::ar)->upload().selectionSummary(1000, u"2 GB"_s).left(4), u"1000");
}

TEST(TextCatalogTest, DeviceTypesAreSevenLabels)
{
    const TextCatalogPtr de = built(AppLocale::de);
    QStringList types = de->deviceTypes();
    ASSERT_EQ(types.size(), 7);
    EXPECT_EQ(types.first(), u"Android");
    EXPECT_EQ(types.last(), u"Dieses Gerät");
    // Clears the caller's list; the next call must still return all seven, so the catalogue's own
    // list may not be exposed to changes.
    types.clear();
    EXPECT_EQ(de->deviceTypes().size(), 7);
}

TEST(TextCatalogTest, MissingKeysFallBackToEnglish)
{
    QFile fixture(QStringLiteral(PARCELO_TEST_DATA "/i18n/partial.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    auto own = CataloguePart::parse(fixture.readAll());
    auto english = CatalogueParts().load(AppLocale::en);
    // Calls the constructor directly so that an incomplete part can stand in as the Czech one;
    // build would load the real asset. The empty last member leaves the Czech rule in force.
    const TextCatalog c(TextCatalogMeta {AppLocale::cs, {}, {}}, own, english);
    EXPECT_EQ(c.settings().homepage(), u"Startseite");
    EXPECT_EQ(c.about().version(u"1.2"_s), u"Fassung 1.2");
    EXPECT_EQ(c.settings().theme(), u"Theme"); // not in the part
    // The Czech rule would pick few for 3, but the English forms have no few, so other is used.
    EXPECT_EQ(c.uploadSummary().uploadedCount(3), u"3 files uploaded successfully");
    EXPECT_EQ(c.uploadSummary().failedCount(3), u"wenige: 3"); // own form, Czech rule
    EXPECT_EQ(c.uploadSummary().failedCount(0), u"andere: 0");

    // With a configured rule the English fallback follows that rule too.
    const TextCatalog generic(TextCatalogMeta {AppLocale::cs, {}, genericPluralRule}, own, english);
    // The same part and the same count, but the generic rule knows no few: the text moves from
    // "wenige" to "andere".
    EXPECT_EQ(generic.uploadSummary().failedCount(3), u"andere: 3");
    EXPECT_EQ(generic.uploadSummary().uploadedCount(1), u"1 file uploaded successfully");
}

TEST(TextCatalogTest, BrokenPartsAreRejected)
{
    // In turn: no input, a list at the top level, a number as value, a list that holds a number,
    // and text after the closing brace.
    for (const char *json : {"", "[1]", "{\"a\": 1}", "{\"a\": [1]}", "{\"a\": {\"one\": \"x\"}}x"})
        EXPECT_THROW(CataloguePart::parse(QByteArray(json)), TranslationLoadError) << json;
}

struct CountCase
{
    AppLocale locale;
    // Empty means the language's own rule.
    PluralRule rule; // the rule start-up leaves in force for the language
    qint64 n;
    QString expected;
};

TEST(TextCatalogTest, CountedTextsFollowTheRuleInForce)
{
    // The rule matters as much as the count. Ukrainian 3 takes the other form under the generic
    // rule, while Czech 3 takes few under its own. Russian 21, 22 and 12 take one, few and many.
    // French 0 is singular, English 0 is not.
    const CountCase cases[] = {
        {AppLocale::en, {}, 0, u"0 files failed to upload"_s},
        {AppLocale::en, {}, 1, u"1 file failed to upload"_s},
        {AppLocale::fr, {}, 0, u"0 fichier n'a pas pu être téléversé"_s},
        {AppLocale::ar, genericPluralRule, 0, u"0 ملف فشل في الرفع"_s},
        {AppLocale::ar, genericPluralRule, 2, u"2 ملف فشل في الرفع"_s},
        {AppLocale::ar, genericPluralRule, 5, u"5 ملف فشل في الرفع"_s},
        {AppLocale::pl, genericPluralRule, 2, u"Nie udało się przesłać 2 pliku"_s},
        {AppLocale::pl, genericPluralRule, 5, u"Nie udało się przesłać 5 pliku"_s},
        {AppLocale::uk, genericPluralRule, 3, u"3 файлів не вдалося завантажити"_s},
        {AppLocale::ro, genericPluralRule, 3, u"3 de fișiere nu au putut fi încărcate"_s},
        {AppLocale::cs, {}, 3, u"3 soubory se nepodařilo nahrát"_s},
        {AppLocale::cs, {}, 0, u"0 souborů se nepodařilo nahrát"_s},
        {AppLocale::ru, {}, 21, u"21 файл не удалось загрузить"_s},
        {AppLocale::ru, {}, 22, u"22 файла не удалось загрузить"_s},
        {AppLocale::ru, {}, 12, u"12 файлов не удалось загрузить"_s},
        {AppLocale::de, {}, 1, u"1 Datei konnte nicht hochgeladen werden"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(built(c.locale, c.rule)->uploadSummary().failedCount(c.n), c.expected)
            << localeTag(c.locale).toStdString() << " n=" << c.n;
    }

    const TextCatalogPtr es = built(AppLocale::es);
    EXPECT_EQ(es->notices().receivedCount(u"Tab"_s, 1), u"Tab: 1 archivo subido");
    EXPECT_EQ(es->notices().receivedCount(u"Tab"_s, 4), u"Tab: 4 archivos subidos");
    const TextCatalogPtr de = built(AppLocale::de);
    EXPECT_EQ(de->progress().minutesRemaining(1), u"~1m verbleibend");
    EXPECT_EQ(de->progress().minutesRemaining(7), u"~7m verbleibend");
    EXPECT_EQ(built(AppLocale::en)->progress().hoursRemaining(3), u"~3h remaining");
}

TEST(TranslationAssetsTest, ExportCopiesTheSourceByteForByte)
{
    // Read from the source tree, so the comparison does not depend on the code under test.
    QFile source(QStringLiteral(PARCELO_SOURCE_DIR "/assets/i18n/zh-Hant.json"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(TranslationAssets::read(AppLocale::zhHant), source.readAll());
    EXPECT_EQ(TranslationAssets::assetName(AppLocale::zhHant), u"assets/i18n/zh-Hant.json");
    // No locale means English, here and in the calls below.
    EXPECT_EQ(TranslationAssets::assetName(std::nullopt), u"assets/i18n/en.json");
    EXPECT_EQ(TranslationAssets::suggestedFileName(AppLocale::zhHans), u"Parcelo (zh-Hans).json");
    EXPECT_EQ(TranslationAssets::suggestedFileName(std::nullopt), u"Parcelo (en).json");

    QTemporaryDir dir;
    const QString target = dir.filePath(u"out.json"_s);
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    // The target already exists, so the export has to replace its content and not append to it or
    // refuse.
    existing.write("old content that is longer than nothing");
    existing.close();
    // An empty result means success; a value reports a failure, as in the last check, where the
    // target's folder does not exist and is not created.
    EXPECT_EQ(TranslationAssets::exportTo(std::nullopt, target), std::nullopt);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), *TranslationAssets::read(AppLocale::en));

    EXPECT_TRUE(TranslationAssets::exportTo(AppLocale::de, dir.filePath(u"missing/dir/x.json"_s))
                    .has_value());
}

} // namespace
