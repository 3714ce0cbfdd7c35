/*
 * Drives the locale service through its tasks and checks which language it publishes, which
 * catalogues it holds and what a scope attached to it sees. An explicit choice, by locale or by
 * tag, turns following the device off; followDeviceLocale turns it on, and only then do device
 * changes alter the language. Catalogues are built on demand and asynchronously, so tests run a
 * task to its end or wait for a condition before they look. Every test makes its own service and
 * so starts with only English built.
 */
#include "i18n/localelanguageswitcher.h"
#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "qstringprinter.h"
#include "testutil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace Qt::StringLiterals;

namespace {

// A locale service whose device languages the test sets.
struct Fixture
{
    QList<PlatformLocale> device;
    // The lambda reads device anew at each call, so a test can change the list later. It captures
    // this, so device must be declared first, to be built before the service and destroyed after
    // it, and a Fixture must not be copied or moved.
    LocaleSettings settings {[this] { return device; }};
};

TEST(LocaleSettingsTest, StartsInEnglishWithOnlyEnglishBuilt)
{
    Fixture f;
    EXPECT_EQ(f.settings.currentLocale(), AppLocale::en);
    // Compares catalogue pointers: the current texts are the very catalogue held for English, not
    // an equal copy.
    EXPECT_EQ(f.settings.currentTexts(), f.settings.catalog(AppLocale::en));
    // Null is the normal answer for a language not built yet; asking does not wait for a build.
    EXPECT_FALSE(f.settings.catalog(AppLocale::de));
    EXPECT_FALSE(f.settings.followsDevice());
}

TEST(LocaleSettingsTest, ChoosingALanguageBuildsPublishesAndRefreshesTheScope)
{
    Fixture f;
    LocaleScope scope(f.settings);
    EXPECT_EQ(scope.locale(), AppLocale::en);
    // Both spies must exist before the switch, since they count only signals emitted after their
    // creation.
    QSignalSpy published(&f.settings, &LocaleSettings::currentLocaleChanged);
    QSignalSpy rebuilt(&scope, &LocaleScope::catalogChanged);

    EXPECT_EQ(test::runTask(f.settings.setLocale(AppLocale::de)), AppLocale::de);
    EXPECT_TRUE(f.settings.catalog(AppLocale::de));
    EXPECT_EQ(f.settings.currentLocale(), AppLocale::de);
    EXPECT_EQ(f.settings.currentTexts()->settings().title(), u"Einstellungen");
    EXPECT_FALSE(f.settings.followsDevice());
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.at(0).at(0).value<AppLocale>(), AppLocale::de);
    // Waits because the scope may announce its new catalogue only after the setLocale task has
    // finished.
    ASSERT_TRUE(test::waitUntil([&] { return rebuilt.size() == 1; }));
    EXPECT_EQ(textsOf(&scope)->locale(), AppLocale::de);

    // The same language again: no change to publish, but the scope is refreshed.
    test::runTask(f.settings.setLocale(AppLocale::de));
    EXPECT_EQ(published.size(), 1);
    EXPECT_TRUE(test::waitUntil([&] { return rebuilt.size() == 2; }));
}

TEST(LocaleSettingsTest, StoredTagsThatNameNoLanguagePublishEnglish)
{
    Fixture f;
    const std::pair<QString, AppLocale> cases[] = {
        {u"zh-Hant"_s, AppLocale::zhHant},
        {u"de_DE"_s, AppLocale::de},
        {u"xx-YY"_s, AppLocale::en},
        {u""_s, AppLocale::en},
        {u"xx"_s, AppLocale::en},
    };
    // One service runs through all the cases, so "xx-YY" arrives while German is current. It must
    // switch back to English; leaving the old language in place would fail.
    for (const auto &[tag, expected] : cases) {
        EXPECT_EQ(test::runTask(f.settings.setLocaleFromTag(tag)), expected) << tag.toStdString();
        EXPECT_EQ(f.settings.currentLocale(), expected);
        EXPECT_FALSE(f.settings.followsDevice());
    }
}

TEST(LocaleSettingsTest, FollowingTheDeviceTracksItsChangesUntilAnExplicitChoice)
{
    Fixture f;
    f.device = {PlatformLocale(u"sv"_s, {}, u"SE"_s)};
    EXPECT_EQ(test::runTask(f.settings.followDeviceLocale()), AppLocale::sv);
    EXPECT_TRUE(f.settings.followsDevice());

    // The list passed in decides: device still holds Swedish at this point, yet Finnish is chosen.
    test::runTask(f.settings.handleDeviceLocalesChanged({PlatformLocale(u"fi"_s)}));
    EXPECT_EQ(f.settings.currentLocale(), AppLocale::fi);
    EXPECT_TRUE(f.settings.followsDevice());

    test::runTask(f.settings.setLocale(AppLocale::fr));
    // Ignored, because the explicit choice of French ended the following.
    test::runTask(f.settings.handleDeviceLocalesChanged({PlatformLocale(u"de"_s)}));
    EXPECT_EQ(f.settings.currentLocale(), AppLocale::fr);

    f.device = {PlatformLocale(u"xx"_s)};
    EXPECT_EQ(test::runTask(f.settings.followDeviceLocale()), AppLocale::en);
    // Falling back to English does not end the following, so a later device change can still take
    // effect.
    EXPECT_TRUE(f.settings.followsDevice());
}

TEST(LocaleSettingsTest, TheSystemsLocaleChangeEventReachesTheService)
{
    Fixture f;
    LocaleScope scope(f.settings);
    f.device = {PlatformLocale(u"sv"_s)};
    test::runTask(f.settings.followDeviceLocale());
    f.device = {PlatformLocale(u"fi"_s)};
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and be sent twice.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    EXPECT_TRUE(test::waitUntil([&] { return f.settings.currentLocale() == AppLocale::fi; }));

    test::runTask(f.settings.setLocale(AppLocale::fr));
    f.device = {PlatformLocale(u"de"_s)};
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    // There is no change to wait for here, so pending events are processed once, giving an
    // unwanted switch the chance to show.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.settings.currentLocale(), AppLocale::fr);
}

TEST(LocaleSettingsTest, ASecondLoadOfTheSameLanguageDoesNotWait)
{
    Fixture f;
    // A new service has read no part but English, so this build waits for its part.
    const AppLocale locale = AppLocale::ja;
    auto first = f.settings.ensureLoaded(locale);
    EXPECT_TRUE(f.settings.isLoading(locale));
    auto second = f.settings.ensureLoaded(locale);
    // Ready here means only that the caller need not wait, not that the catalogue exists: it is
    // still null on the next line and appears once the first task has run.
    EXPECT_TRUE(second.isReady());
    EXPECT_FALSE(f.settings.catalog(locale));
    test::runTask(std::move(first));
    EXPECT_TRUE(f.settings.catalog(locale));
    EXPECT_FALSE(f.settings.isLoading(locale));
}

TEST(LocaleSettingsTest, StartUpPluralStepAndPreloadingKeepEachOthersCatalogues)
{
    Fixture f;
    test::runTask(f.settings.installDefaultPluralRules());
    for (AppLocale l : {AppLocale::ar, AppLocale::el, AppLocale::pl, AppLocale::zhHant})
        EXPECT_TRUE(f.settings.catalog(l)->meta().cardinalRule) << localeTag(l).toStdString();
    EXPECT_FALSE(f.settings.catalog(AppLocale::de));
    // Kept to show below that preloading fills in the missing languages without replacing a
    // catalogue already built with a rule.
    const TextCatalogPtr arabic = f.settings.catalog(AppLocale::ar);

    test::runTask(f.settings.preloadAll());
    for (AppLocale l : allAppLocales()) {
        ASSERT_TRUE(f.settings.catalog(l)) << localeTag(l).toStdString();
        EXPECT_EQ(f.settings.catalog(l)->meta().locale, l);
    }
    EXPECT_EQ(f.settings.catalog(AppLocale::ar), arabic);
    // Catalogues built by preloading carry no configured rule, so their counted texts follow the
    // language's own rule.
    EXPECT_FALSE(f.settings.catalog(AppLocale::de)->meta().cardinalRule);
    EXPECT_FALSE(f.settings.catalog(AppLocale::cs)->meta().cardinalRule);

    // Arabic 2 and Polish 5 read the other form under the generic rule; German keeps its own.
    EXPECT_EQ(
        f.settings.catalog(AppLocale::ar)->uploadSummary().failedCount(2), u"2 ملف فشل في الرفع");
    EXPECT_EQ(f.settings.catalog(AppLocale::pl)->uploadSummary().failedCount(5),
        u"Nie udało się przesłać 5 pliku");
    EXPECT_EQ(f.settings.catalog(AppLocale::de)->uploadSummary().failedCount(1),
        u"1 Datei konnte nicht hochgeladen werden");

    // Nothing left to build: a second preload completes at once.
    auto again = f.settings.preloadAll();
    EXPECT_TRUE(again.isReady());
}

TEST(LocaleSettingsTest, TheRebuiltCatalogueReachesTheScopeThatHeldTheOldOne)
{
    Fixture f;
    test::runTask(f.settings.setLocale(AppLocale::uk));
    LocaleScope scope(f.settings);
    // Holding this pointer keeps the old catalogue alive, so the new one cannot land at the same
    // address and make the comparison below misleading.
    const TextCatalogPtr before = scope.catalog();
    test::runTask(f.settings.installDefaultPluralRules());
    EXPECT_NE(scope.catalog(), before);
    EXPECT_EQ(scope.catalog(), f.settings.catalog(AppLocale::uk));
    EXPECT_EQ(f.settings.currentTexts(), scope.catalog());
}

TEST(LocaleSettingsTest, CoreSwitchesTheLanguageThroughTheSwitcher)
{
    Fixture f;
    // Korean must have no effect until the switcher is told to follow the device; the tag chosen
    // first wins.
    f.device = {PlatformLocale(u"ko"_s, {}, u"KR"_s)};
    LocaleLanguageSwitcher switcher(f.settings);
    test::runTask(switcher.useLanguageTag(u"zh-Hant"_s));
    EXPECT_EQ(f.settings.currentLocale(), AppLocale::zhHant);
    EXPECT_FALSE(f.settings.followsDevice());
    test::runTask(switcher.followDeviceLanguage());
    EXPECT_EQ(f.settings.currentLocale(), AppLocale::ko);
    EXPECT_TRUE(f.settings.followsDevice());
}

TEST(LocaleSettingsTest, TextsOfWithoutAScopeIsAProgrammingError)
{
    // A missing scope is reported by an exception and not covered up with English texts.
    EXPECT_THROW(textsOf(nullptr), std::logic_error);
}

} // namespace
