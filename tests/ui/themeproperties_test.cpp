#include "tests/ui/support/themeschemes.h"
#include "ui/shell/theme/componentstyle.h"
#include "ui/shell/theme/themecolors.h"
#include "ui/shell/theme/themeroles.h"

#include <QColor>
#include <algorithm>
#include <gtest/gtest.h>

using namespace parcelo;
using test::kAccents;
using test::withoutOptionalRoles;

// What holds for the theme's colours whatever the accent: no colour a screen reads is ever
// missing, a role the scheme lacks stands in from the same scheme, and the light and dark
// themes differ wherever a screen would otherwise look the same in both. (That each text
// reads on its surface is the contrast test's.)

namespace {

using R = ThemeColor;

const char *nameOf(R role)
{
    static const char *const names[] = {
#define PARCELO_THEME_NAME(name) #name,
        PARCELO_THEME_COLORS(PARCELO_THEME_NAME)
#undef PARCELO_THEME_NAME
    };
    return names[size_t(role)];
}

// Translucent by design: laid over what lies beneath.
bool isTranslucentByDesign(R role)
{
    return role == R::mutedText || role == R::disabledContent || role == R::gradientStart
        || role == R::gradientMiddle || role == R::gradientEnd;
}

// Black in both themes: they darken whatever lies beneath.
bool isSameInBothThemes(R role)
{
    return role == R::shadow || role == R::scrim;
}

const char *nameOf(Brightness b)
{
    return b == Brightness::dark ? "dark" : "light";
}

} // namespace

// Any accent, and any scheme lacking its optional roles, gives every colour opaque: an unset
// role never reaches a screen as an invisible colour.
TEST(ThemeProperties, EveryColourIsSetWhateverTheAccentAndTheRolesPresent)
{
    for (const test::Accent &accent : kAccents) {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const ColorScheme full = buildAppColorScheme(b, accent.seed, {});
            for (const ColorScheme &scheme : {full, withoutOptionalRoles(full)}) {
                const ThemeColors colors = resolveThemeColors(scheme);
                for (size_t i = 0; i < colors.size(); ++i) {
                    const R role = R(i);
                    if (isTranslucentByDesign(role))
                        EXPECT_GT(colors[i].alpha(), 0) << nameOf(role);
                    else
                        EXPECT_EQ(colors[i].alpha(), 255)
                            << nameOf(role) << ", accent " << accent.name << ", " << nameOf(b)
                            << (scheme == full ? "" : ", without optional roles");
                }
            }
        }
    }
}

// A role the scheme lacks takes a colour of the same scheme, never one of the other
// brightness or of the default accent; and the roles the scheme has are read as they are.
TEST(ThemeProperties, MissingRolesStandInFromTheSameScheme)
{
    for (const test::Accent &accent : kAccents) {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const ColorScheme full = buildAppColorScheme(b, accent.seed, {});
            const ColorScheme stripped = withoutOptionalRoles(full);
            const ThemeColors whole = resolveThemeColors(full);
            const ThemeColors partial = resolveThemeColors(stripped);
            const ThemeColors other = resolveThemeColors(buildAppColorScheme(
                b == Brightness::dark ? Brightness::light : Brightness::dark, accent.seed, {}));
            // The colours a stripped scheme still holds, and the black of shadows.
            const QColor kept[] = {toQColor(full.primary), toQColor(full.onPrimary),
                toQColor(full.secondary), toQColor(full.onSecondary), toQColor(full.tertiary),
                toQColor(full.onTertiary), toQColor(full.error), toQColor(full.onError),
                toQColor(full.surface), toQColor(full.onSurface), QColor(Qt::black)};
            for (R role : {R::primary, R::onPrimary, R::secondary, R::surface, R::onSurface,
                     R::error, R::onError, R::tertiary, R::onTertiary, R::onSecondary}) {
                EXPECT_EQ(partial[size_t(role)], whole[size_t(role)]) << nameOf(role);
            }
            for (R role : {R::primaryContainer, R::onPrimaryContainer, R::secondaryContainer,
                     R::onSecondaryContainer, R::errorContainer, R::onErrorContainer, R::background,
                     R::onBackground, R::onSurfaceVariant, R::surfaceContainerLow,
                     R::surfaceContainer, R::outline, R::divider, R::inverseSurface,
                     R::onInverseSurface, R::inversePrimary, R::surfaceTint, R::dialogBackground,
                     R::fabBackground, R::fabForeground}) {
                const QColor c = partial[size_t(role)];
                EXPECT_NE(std::find(std::begin(kept), std::end(kept), c), std::end(kept))
                    << nameOf(role) << ", accent " << accent.name << ", " << nameOf(b);
                if (c != whole[size_t(role)]) {
                    EXPECT_NE(c, other[size_t(role)]) << nameOf(role);
                }
            }
            // The elevation overlays follow the tint's fall-back, the primary.
            EXPECT_EQ(partial[size_t(R::surfaceRaised)], whole[size_t(R::surfaceRaised)]);
        }
    }
}

// The themes tell light from dark everywhere a screen shows colour: every colour differs
// between them, surfaces are lighter than their text in the light theme and darker in the
// dark one, and the dark theme's surfaces are darker than the light theme's.
TEST(ThemeProperties, LightAndDarkDifferWhereTheyMust)
{
    for (const test::Accent &accent : kAccents) {
        const ColorScheme lightScheme = buildAppColorScheme(Brightness::light, accent.seed, {});
        const ColorScheme darkScheme = buildAppColorScheme(Brightness::dark, accent.seed, {});
        const ThemeColors light = resolveThemeColors(lightScheme);
        const ThemeColors dark = resolveThemeColors(darkScheme);
        EXPECT_FALSE(themeRoles(lightScheme).isDark);
        EXPECT_TRUE(themeRoles(darkScheme).isDark);
        for (size_t i = 0; i < light.size(); ++i) {
            if (isSameInBothThemes(R(i)))
                EXPECT_EQ(light[i], dark[i]) << nameOf(R(i));
            else
                EXPECT_NE(light[i], dark[i]) << nameOf(R(i)) << ", accent " << accent.name;
        }
        for (R surface : {R::surface, R::surfaceContainerLow, R::surfaceContainer,
                 R::surfaceContainerHighest, R::surfaceRaised, R::dialogBackground}) {
            const auto text = size_t(R::onSurface);
            const auto s = size_t(surface);
            EXPECT_GT(light[s].lightnessF(), light[text].lightnessF()) << nameOf(surface);
            EXPECT_LT(dark[s].lightnessF(), dark[text].lightnessF()) << nameOf(surface);
            EXPECT_LT(dark[s].lightnessF(), light[s].lightnessF()) << nameOf(surface);
        }
    }
}

TEST(ThemeProperties, ElevationTintFollowsMaterialLevels)
{
    constexpr ArgbColor kWhite {0xFFFFFFFFu};
    constexpr ArgbColor kBlack {0xFF000000u};
    const struct
    {
        double elevation, opacity;
    } levels[] = {{-1, 0}, {0, 0}, {1, 0.05}, {2, 0.065}, {3, 0.08}, {5, 0.10}, {6, 0.11},
        {8, 0.12}, {12, 0.14}, {24, 0.14}};
    for (const auto &l : levels)
        EXPECT_NEAR(surfaceTintOpacity(l.elevation), l.opacity, 1e-9) << l.elevation;

    EXPECT_EQ(applySurfaceTint(kWhite, kBlack, 0), kWhite);
    // 8 % black over white: alpha 20 of 255 leaves 235.
    EXPECT_EQ(applySurfaceTint(kWhite, kBlack, 3).argb, 0xFFEBEBEBu);
    EXPECT_EQ(applySurfaceTint(kBlack, kWhite, 3).argb, 0xFF141414u);
}

// Where the themes depart from Material's defaults: the dark theme's floating button takes
// the container colours and its elevated buttons white text.
TEST(ThemeProperties, ComponentsDepartPerBrightness)
{
    const ColorScheme light = buildAppColorScheme(Brightness::light, {}, {});
    const ComponentStyle l = componentStyle(light);
    EXPECT_EQ(l.fabBackground, light.primary);
    EXPECT_EQ(l.fabForeground, light.onPrimary);
    EXPECT_EQ(l.elevatedButtonForeground, light.primary);

    const ColorScheme dark = buildAppColorScheme(Brightness::dark, {}, {});
    const ComponentStyle d = componentStyle(dark);
    EXPECT_EQ(d.fabBackground, dark.primaryContainer);
    EXPECT_EQ(d.fabForeground, dark.onPrimaryContainer);
    EXPECT_EQ(d.elevatedButtonForeground, ArgbColor {0xFFFFFFFFu});
}
