/*
 * Checks the translation asset of every app locale against the English one: the same keys, the
 * same kind of value under each key, the same parameters, and the plural categories set down for
 * the language. Assets are read and parsed through partOf, and small helpers reduce a text or a
 * set of plural forms to lists that can be compared directly. The parameterized test walks the
 * keys in both directions, so a surplus key fails as well as a missing one. Two further tests pin
 * single wordings and the list of generated key paths.
 */
#include "i18n/cataloguepart.h"
#include "i18n/textsections.h"
#include "i18n/translationassets.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace parcelo;

namespace {

// Languages whose translation is still being written: their assets may lack keys (the
// catalogue then shows English), but everything they hold is checked like the rest.
const QSet<AppLocale> kInProgress = {};

// Compared case-sensitively, both as a part of texts whose English has it and as the whole of
// appName.
const QString kProductName = QStringLiteral("Parcelo");

// Keys no language translates: every language shows the English text, so no other
// catalogue (and no exported translation file) holds them.
const QSet<QString> kEnglishOnly = {QStringLiteral("common.notSelected")};

// Null means the asset could not be read, so callers assert on the result before using it. Broken
// JSON is different: parse throws, and nothing here catches that.
std::shared_ptr<const CataloguePart> partOf(AppLocale locale)
{
    const auto bytes = TranslationAssets::read(locale);
    if (!bytes)
        return nullptr;
    return CataloguePart::parse(*bytes);
}

// Parameter names in the order the text uses them.
QStringList parameterOrder(const QString &text)
{
    // Matches a brace pair around word characters only: "{done} of {total}" gives done and total,
    // while "{}" and "{a b}" give nothing. Being static, the pattern is compiled once.
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\w+)\\}"));
    QStringList names;
    for (const auto &m : placeholder.globalMatch(text))
        names << m.captured(1);
    return names;
}

// Sorting drops the order but keeps duplicates: "{b} {a} {b}" gives a, b, b. A parameter used
// twice in a translation therefore differs from an English text that uses it once.
QStringList parametersOf(const QString &text)
{
    QStringList names = parameterOrder(text);
    names.sort();
    return names;
}

// Every language keeps the English order of the parameters, except where its grammar
// puts the total first.
bool mayReorder(AppLocale locale, const QString &path)
{
    // A path listed here skips only the order check; the parameters themselves are still compared.
    // Japanese, for example, writes 2 of 7 files with the 7 first.
    if (locale == AppLocale::ja)
        return path == u"progress.receivingFiles" || path == u"progress.uploadingFiles";
    if (locale == AppLocale::ko)
        return path == u"progress.receivingFiles" || path == u"progress.uploadingFiles"
            || path == u"progress.sizeOf";
    return false;
}

// The plural categories each language's forms use.
QStringList categoriesFor(AppLocale locale)
{
    // The result is compared as a list with the categories formsOf finds, so both must go from
    // zero through one, two, few and many to other. A locale without a case of its own, such as ja
    // or ko, must hold exactly one and other; a new language with more forms needs a case here.
    switch (locale) {
    case AppLocale::ar:
        return {u"zero"_s, u"one"_s, u"two"_s, u"few"_s, u"many"_s, u"other"_s};
    case AppLocale::cs:
    case AppLocale::ro:
        return {u"one"_s, u"few"_s, u"other"_s};
    case AppLocale::pl:
    case AppLocale::ru:
    case AppLocale::uk:
        return {u"one"_s, u"few"_s, u"many"_s, u"other"_s};
    default:
        return {u"one"_s, u"other"_s};
    }
}

// Lists the forms that are present, in the order categoriesFor uses. The optional forms appear
// only when set, while other is always there, even if its text is empty. A German entry with a
// stray few gives one, few, other and so fails against one, other.
QList<std::pair<QString, QString>> formsOf(const PluralForms &f)
{
    QList<std::pair<QString, QString>> out;
    if (f.zero)
        out.append({u"zero"_s, *f.zero});
    if (f.one)
        out.append({u"one"_s, *f.one});
    if (f.two)
        out.append({u"two"_s, *f.two});
    if (f.few)
        out.append({u"few"_s, *f.few});
    if (f.many)
        out.append({u"many"_s, *f.many});
    out.append({u"other"_s, f.other});
    return out;
}

// Holds no state; it exists so that the test can take a locale as its parameter.
class CatalogCompletenessTest : public ::testing::TestWithParam<AppLocale>
{
};

TEST_P(CatalogCompletenessTest, MatchesEnglishKeysKindsAndParameters)
{
    const AppLocale locale = GetParam();
    const auto english = partOf(AppLocale::en);
    const auto part = partOf(locale);
    ASSERT_TRUE(english);
    ASSERT_TRUE(part) << "missing asset " << TranslationAssets::assetName(locale).toStdString();
    const std::string lang = localeTag(locale).toStdString();

    // From this language to English: catches keys that English lacks, and English-only keys that
    // were translated after all.
    for (const QString &path : part->paths()) {
        EXPECT_TRUE(english->find(path))
            << lang << ": key unknown in English: " << path.toStdString();
        EXPECT_TRUE(locale == AppLocale::en || !kEnglishOnly.contains(path))
            << lang << ": " << path.toStdString() << " is never translated";
    }
    // The opposite direction, from English to this language. This is the only check a language in
    // progress is spared.
    if (!kInProgress.contains(locale)) {
        for (const QString &path : english->paths()) {
            if (locale == AppLocale::en || !kEnglishOnly.contains(path))
                EXPECT_TRUE(part->find(path)) << lang << ": missing " << path.toStdString();
        }
    }

    for (const QString &path : part->paths()) {
        const auto *en = english->find(path);
        const auto *own = part->find(path);
        // Already reported by the first loop; without an English entry there is nothing to compare
        // with.
        if (!en)
            continue;
        const std::string where = lang + " " + path.toStdString();
        // Must be an ASSERT: the std::get calls below read the English entry as the kind found in
        // the translation, and would throw if the two differed. The first mismatch thus ends the
        // test for this language.
        ASSERT_EQ(en->index(), own->index()) << where << ": kind differs from English";
        if (const auto *text = std::get_if<QString>(own)) {
            EXPECT_FALSE(text->isEmpty()) << where;
            // Each parameter exactly once, and no other.
            EXPECT_EQ(parametersOf(*text), parametersOf(std::get<QString>(*en))) << where;
            if (!mayReorder(locale, path)) {
                EXPECT_EQ(parameterOrder(*text), parameterOrder(std::get<QString>(*en)))
                    << where << ": order";
            }
            // Looks only for presence, so the name may stand anywhere in the translated sentence.
            if (std::get<QString>(*en).contains(kProductName)) {
                EXPECT_TRUE(text->contains(kProductName)) << where << ": product name lost";
            }
        } else if (const auto *forms = std::get_if<PluralForms>(own)) {
            // All forms are measured against the English other form, because a singular may leave
            // the count out and would give too short a list.
            const auto &enForms = std::get<PluralForms>(*en);
            const QStringList enParams = parametersOf(enForms.other);
            QStringList categories;
            for (const auto &[category, form] : formsOf(*forms)) {
                categories << category;
                EXPECT_FALSE(form.isEmpty()) << where << "#" << category.toStdString();
                // A form may write the count out (Spanish "1 archivo"), never add a parameter.
                for (const QString &p : parametersOf(form))
                    EXPECT_TRUE(enParams.contains(p)) << where << "#" << category.toStdString();
            }
            // Unlike the remaining forms, other serves many different counts, so it must hold
            // every parameter and not just a subset.
            EXPECT_EQ(parametersOf(forms->other), enParams) << where << "#other";
            EXPECT_EQ(parameterOrder(forms->other), parameterOrder(enForms.other))
                << where << "#other order";
            // Exact equality: a missing category fails, and so does one the language does not use.
            EXPECT_EQ(categories, categoriesFor(locale)) << where;
        } else {
            // The remaining kind is a list of strings. Its entries are matched by position, so a
            // translation must have as many as English.
            const auto &items = std::get<QStringList>(*own);
            EXPECT_EQ(items.size(), std::get<QStringList>(*en).size()) << where;
            for (const QString &item : items)
                EXPECT_FALSE(item.isEmpty()) << where;
        }
    }

    // Checked by equality on top of the loop above, which would accept a longer text that merely
    // contains the name.
    const auto *appName = part->find(u"appName");
    ASSERT_TRUE(appName) << lang;
    EXPECT_EQ(std::get<QString>(*appName), kProductName) << lang;
}

// Makes one test per locale. GoogleTest allows no hyphen in these name suffixes, so a tag such as
// "zh-Hans" could not serve; appLocaleName supplies the suffix instead.
INSTANTIATE_TEST_SUITE_P(AllLanguages, CatalogCompletenessTest,
    ::testing::ValuesIn(allAppLocales()),
    [](const auto &info) { return appLocaleName(info.param).toStdString(); });

// Texts that readers of the languages corrected: the noun's gender (a password is
// feminine in Arabic and Romanian, masculine in Greek, Russian and Ukrainian), and each
// language's one word for uploading and for the settings.
TEST(CatalogWordingTest, ReviewedTextsStayCorrected)
{
    struct Case
    {
        AppLocale locale;
        const char *path;
        QString text;
    };
    const Case cases[] = {
        {AppLocale::ar, "inbox.passwordLocked", u"كلمة المرور: مقفلة"_s},
        {AppLocale::ar, "inbox.passwordUnlocked", u"كلمة المرور: غير مقفلة"_s},
        {AppLocale::ro, "inbox.passwordLocked", u"Parolă: blocată"_s},
        {AppLocale::ro, "inbox.passwordUnlocked", u"Parolă: deblocată"_s},
        {AppLocale::el, "inbox.passwordLocked", u"Κωδικός: κλειδωμένος"_s},
        {AppLocale::el, "inbox.passwordUnlocked", u"Κωδικός: ξεκλείδωτος"_s},
        {AppLocale::ru, "inbox.passwordLocked", u"Пароль: заблокирован"_s},
        {AppLocale::ru, "inbox.passwordUnlocked", u"Пароль: разблокирован"_s},
        {AppLocale::uk, "inbox.passwordLocked", u"Пароль: заблокований"_s},
        {AppLocale::uk, "inbox.passwordUnlocked", u"Пароль: розблокований"_s},
        {AppLocale::de, "upload.showUploadInfo", u"Infos zum Hochladen anzeigen"_s},
    };
    for (const Case &c : cases) {
        const auto part = partOf(c.locale);
        // Guards the lookup below, as does the assertion on the entry: a failure of either ends
        // the whole test, including the cases still to come.
        ASSERT_TRUE(part);
        const auto *entry = part->find(QString::fromLatin1(c.path));
        ASSERT_TRUE(entry) << c.path;
        EXPECT_EQ(std::get<QString>(*entry), c.text)
            << localeTag(c.locale).toStdString() << " " << c.path;
    }
    // The settings tab is "Configuración"; the reset message names the same thing.
    const auto es = partOf(AppLocale::es);
    const QString reset = std::get<QString>(*es->find(u"confirm.resetMessage"_s));
    // The match is case-sensitive and expects the lower-case word used inside a sentence; a
    // message with only "Configuración" would fail.
    EXPECT_TRUE(reset.contains(u"configuración"_s)) << reset.toStdString();
    EXPECT_FALSE(reset.contains(u"ajustes"_s)) << reset.toStdString();
}

TEST(CatalogAccessorsTest, GeneratedAccessorsCoverExactlyTheEnglishKeys)
{
    const auto english = partOf(AppLocale::en);
    ASSERT_TRUE(english);
    QStringList generated;
    for (const char *path : kTextKeyPaths)
        generated << QString::fromLatin1(path);
    // Whole lists are compared, so the order of the paths counts too: moving a key in the English
    // asset without regenerating fails just like adding one.
    EXPECT_EQ(generated, english->paths())
        << "run scripts/i18n-generate-sections.py after changing assets/i18n/en.json";
}

} // namespace
