/*
 * Checks how the theme picks light or dark, which scheme it builds, how it animates a change, and
 * that the QML screens read only properties it has. The plain rules are called as static
 * functions. The live behaviour runs through a UiHarness: a test stores settings, hands them over
 * in UiServices, then changes them with runTask and reads the Theme facade. The final test runs no
 * screen and searches the QML sources as text instead.
 */
#include "tests/ui/support/uitestkit.h"
#include "ui/shell/theme/systemappearance.h"
#include "ui/shell/theme/theme.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

TEST(ThemeTest, ModeAndSystemGiveTheBrightness)
{
    // The system's brightness counts only in ThemeMode::system. The last two rows set it to the
    // opposite of the chosen mode, so a result taken from the wrong argument fails.
    const struct
    {
        ThemeMode mode;
        Brightness system;
        Brightness expected;
    } cases[] = {
        {ThemeMode::system, Brightness::light, Brightness::light},
        {ThemeMode::system, Brightness::dark, Brightness::dark},
        {ThemeMode::light, Brightness::dark, Brightness::light},
        {ThemeMode::dark, Brightness::light, Brightness::dark},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Theme::brightnessFor(c.mode, c.system), c.expected);
}

TEST(ThemeTest, ThePortalsColourSchemePreference)
{
    EXPECT_EQ(SystemAppearance::fromPortalColorScheme(1), Brightness::dark);
    EXPECT_EQ(SystemAppearance::fromPortalColorScheme(2), Brightness::light);
    // No preference: the palette decides.
    EXPECT_EQ(SystemAppearance::fromPortalColorScheme(0), std::nullopt);
    EXPECT_EQ(SystemAppearance::fromPortalColorScheme(7), std::nullopt);
}

TEST(ThemeTest, ReadsModeAndAccentFromTheSettingsAndTheDynamicSeed)
{
    // 4278190335 is 0xFF0000FF, opaque blue as ARGB, the same accent the expected scheme below is
    // built from.
    TestSettings stored(
        R"({"version": 3, "welcome_completed": true, "theme_mode": "dark", "primary_color": 4278190335})");
    UiServices services;
    // The services get a raw pointer, so the stored settings are declared before the harness and
    // are destroyed after it.
    services.settings = stored.settings.get();
    services.dynamicSeed = ArgbColor {0xFF00FF00u};
    UiHarness h(services);
    Theme &theme = h.ui().facade<Theme>();
    EXPECT_TRUE(theme.isDark());
    // The accent colour wins over the dynamic colour.
    const ColorScheme expected
        = buildAppColorScheme(Brightness::dark, ArgbColor {0xFF0000FFu}, ArgbColor {0xFF00FF00u});
    EXPECT_EQ(theme.scheme(), expected);
    EXPECT_EQ(theme.primary(), QColor::fromRgba(expected.primary.argb));

    // With the accent cleared, the dynamic green becomes the seed. The scheme is compared without
    // waiting, so it must hold the new colours as soon as the task is done.
    runTask(stored.settings->setPrimaryColor(std::nullopt));
    EXPECT_EQ(theme.scheme(),
        buildAppColorScheme(Brightness::dark, std::nullopt, ArgbColor {0xFF00FF00u}));
}

TEST(ThemeTest, AModeChangeAnimatesEveryColourIn200msAndOtherSettingsChangeNothing)
{
    TestSettings stored(R"({"version": 3, "theme_mode": "light"})");
    UiServices services;
    services.settings = stored.settings.get();
    UiHarness h(services);
    Theme &theme = h.ui().facade<Theme>();
    // The spy is attached once the harness is up, so it counts only the changes this test causes.
    QSignalSpy colors(&theme, &Theme::colorsChanged);

    runTask(stored.settings->setDeviceName(QStringLiteral("Other name")));
    EXPECT_EQ(colors.count(), 0);
    EXPECT_FALSE(theme.isAnimating());

    const QColor lightSurface = theme.surface();
    QElapsedTimer clock;
    clock.start();
    runTask(stored.settings->setThemeMode(ThemeMode::dark));
    EXPECT_TRUE(theme.isDark());
    // The mode switches at once while the colours are still on their way, so isDark and
    // isAnimating are both true here.
    EXPECT_TRUE(theme.isAnimating());
    ASSERT_TRUE(waitUntil([&] { return !theme.isAnimating(); }));
    // The colours moved over frames (at least one on the way), then came to the dark ones.
    EXPECT_GE(colors.count(), 2);
    // The clock started before the change; 190 rather than 200 leaves 10 ms for timer rounding.
    EXPECT_GE(clock.elapsed(), 190);
    const QColor darkSurface = QColor::fromRgba(
        buildAppColorScheme(Brightness::dark, std::nullopt, std::nullopt).surface.argb);
    EXPECT_NE(lightSurface, darkSurface);
    // rgba() compares the 8-bit channels, while QColor's own comparison also looks at its colour
    // spec and finer components.
    EXPECT_EQ(theme.surface().rgba(), darkSurface.rgba());
}

TEST(ThemeTest, CjkLanguagesTakeTheirOwnNotoFaceWhereInstalled)
{
    for (AppLocale locale : {AppLocale::ja, AppLocale::ko, AppLocale::zhHans, AppLocale::zhHant}) {
        const QString family = Theme::fontFamilyFor(locale);
        // A locale that gets another family is skipped, so the loop can pass on a machine without
        // these fonts.
        if (family.startsWith(QStringLiteral("Noto Sans CJK"))) {
            EXPECT_NE(family, Theme::fontFamilyFor(AppLocale::en));
        }
    }
    EXPECT_EQ(Theme::fontFamilyFor(AppLocale::de), Theme::fontFamilyFor(AppLocale::en));
}

// The screens read colours, fonts and shared sizes by name. A name Theme does not have reads
// as undefined, which a size or an opacity binding turns into 0 with only a warning at run
// time, so a misspelt token would quietly collapse a margin or hide a state layer.
TEST(ThemeTest, EveryThemeNameTheScreensReadExists)
{
    // The capture is the name after the dot: Theme.spacingLarge gives spacingLarge. This is a text
    // search, so a use inside a QML comment counts too.
    static const QRegularExpression use(QStringLiteral(R"(\bTheme\.([A-Za-z_]\w*))"));
    const QMetaObject &meta = Theme::staticMetaObject;
    QStringList unknown;
    bool sawToken = false;
    QDirIterator files(QStringLiteral(PARCELO_SOURCE_DIR "/ui"), {QStringLiteral("*.qml")},
        QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch &m : use.globalMatch(text)) {
            const QString name = m.captured(1);
            // One known name proves that files were read; a wrong directory would also leave the
            // unknown list empty and let the test pass.
            sawToken = sawToken || name == QStringLiteral("spacingLarge");
            // indexOfProperty gives -1 for a name that is no property, inherited ones included, so
            // a method read as Theme.name is reported as well.
            if (meta.indexOfProperty(name.toLatin1().constData()) < 0)
                unknown << file.fileName().section(QLatin1Char('/'), -2) + QLatin1Char(':') + name;
        }
    }
    EXPECT_TRUE(sawToken); // the scan found the screens
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QLatin1Char(' ')).toStdString();
}

} // namespace
