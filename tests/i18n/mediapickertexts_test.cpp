/*
 * Checks that the media picker's labels and language code come from the language set in the app
 * and not from the device.
 */
#include "i18n/localesettings.h"
#include "i18n/mediapickertexts.h"
#include "qstringprinter.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace parcelo;
using namespace Qt::StringLiterals;

namespace {

TEST(MediaPickerTextsTest, LabelsFollowTheInterfaceLanguageWhenRead)
{
    // The device prefers English; the interface is set to German.
    LocaleSettings settings(
        [] { return QList<PlatformLocale> {PlatformLocale(u"en"_s, {}, u"US"_s)}; });
    // Made once, before any switch: the later expectations hold only because each call looks up
    // the current language instead of keeping its texts.
    const MediaPickerTexts texts(settings);
    EXPECT_EQ(texts.emptyList(), u"Empty list");
    EXPECT_EQ(texts.languageCode(), u"en");

    test::runTask(settings.setLocale(AppLocale::de));
    EXPECT_EQ(texts.emptyList(), u"Leere Liste");
    EXPECT_EQ(texts.languageCode(), u"de");
    EXPECT_EQ(texts.gif(), u"GIF");

    for (AppLocale chinese : {AppLocale::zhHans, AppLocale::zhHant}) {
        test::runTask(settings.setLocale(chinese));
        // Only the language part is given, so the two Chinese variants cannot be told apart by
        // this code.
        EXPECT_EQ(texts.languageCode(), u"zh");
        EXPECT_EQ(texts.gif(), u"GIF");
    }
}

} // namespace
