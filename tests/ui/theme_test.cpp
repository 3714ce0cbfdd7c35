#include "tests/ui/support/uitestkit.h"
#include "ui/shell/theme/systemappearance.h"
#include "ui/shell/theme/theme.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

TEST(ThemeTest, ModeAndSystemGiveTheBrightness)
{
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
    TestSettings stored(
        R"({"version": 3, "welcome_completed": true, "theme_mode": "dark", "primary_color": 4278190335})");
    UiServices services;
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
    QSignalSpy colors(&theme, &Theme::colorsChanged);

    runTask(stored.settings->setDeviceName(QStringLiteral("Other name")));
    EXPECT_EQ(colors.count(), 0);
    EXPECT_FALSE(theme.isAnimating());

    const QColor lightSurface = theme.surface();
    QElapsedTimer clock;
    clock.start();
    runTask(stored.settings->setThemeMode(ThemeMode::dark));
    EXPECT_TRUE(theme.isDark());
    EXPECT_TRUE(theme.isAnimating());
    ASSERT_TRUE(waitUntil([&] { return !theme.isAnimating(); }));
    // The colours moved over frames (at least one on the way), then came to the dark ones.
    EXPECT_GE(colors.count(), 2);
    EXPECT_GE(clock.elapsed(), 190);
    const QColor darkSurface = QColor::fromRgba(
        buildAppColorScheme(Brightness::dark, std::nullopt, std::nullopt).surface.argb);
    EXPECT_NE(lightSurface, darkSurface);
    EXPECT_EQ(theme.surface().rgba(), darkSurface.rgba());
}

TEST(ThemeTest, CjkLanguagesTakeTheirOwnNotoFaceWhereInstalled)
{
    for (AppLocale locale : {AppLocale::ja, AppLocale::ko, AppLocale::zhHans, AppLocale::zhHant}) {
        const QString family = Theme::fontFamilyFor(locale);
        if (family.startsWith(QStringLiteral("Noto Sans CJK"))) {
            EXPECT_NE(family, Theme::fontFamilyFor(AppLocale::en));
        }
    }
    EXPECT_EQ(Theme::fontFamilyFor(AppLocale::de), Theme::fontFamilyFor(AppLocale::en));
}

} // namespace
