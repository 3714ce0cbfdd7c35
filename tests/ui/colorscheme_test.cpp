/*
 * Checks how a seed colour is chosen and how a whole colour scheme is derived from it. The seed
 * goes through schemePalettes() to tonal palettes, and buildAppColorScheme() gives each role a
 * tone for light or dark. The tests follow that path: first the choice of seed, then the tones of
 * all listed roles, then exact colours for one known seed, and last the hue and chroma of the
 * palettes. Colours are turned back into hue, chroma and tone with Hct::fromArgb(), so most checks
 * allow for rounding.
 */
#include "ui/shell/theme/colorscheme.h"
#include "ui/shell/theme/hct.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// All three are fully opaque, with 0xFF in the top byte. The accent and the dynamic colour differ,
// so a test can tell which one was taken.
constexpr ArgbColor kBaselineSeed {0xFF6750A4u};
constexpr ArgbColor kAccent {0xFF3366CCu};
constexpr ArgbColor kDynamic {0xFFB3261Eu};

// Pads to eight digits, alpha first, so a failed comparison prints colours in the same form as the
// constants here.
QString hex(ArgbColor color)
{
    return QStringLiteral("%1").arg(color.argb, 8, 16, QLatin1Char('0'));
}

// The shorter way round the colour circle, from 0 to 180 degrees. From 350 to 10 the difference is
// -340, the remainder by 360 is 20, and so is the result. The direction is lost: a turn of 60
// looks the same as one of -60.
double hueTurn(double from, double to)
{
    return std::abs(std::remainder(to - from, 360.0));
}

} // namespace

TEST(ColorScheme, SeedIsAccentThenDynamicColourThenDefault)
{
    const struct
    {
        std::optional<ArgbColor> accent, dynamic;
        ArgbColor seed;
    } cases[] = {
        {std::nullopt, std::nullopt, kDefaultPrimaryColor},
        {std::nullopt, kDynamic, kDynamic},
        {kAccent, kDynamic, kAccent},
        {kAccent, std::nullopt, kAccent},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(themeSeed(c.accent, c.dynamic), c.seed);
        for (Brightness b : {Brightness::light, Brightness::dark})
            EXPECT_EQ(buildAppColorScheme(b, c.accent, c.dynamic),
                buildAppColorScheme(b, c.seed, std::nullopt));
    }
    // The cases above compare the default only with itself, so its value is pinned here.
    EXPECT_EQ(kDefaultPrimaryColor.argb, 0xFF2E9AA5u);
}

// Each role sits at Material 3's standard tone of its palette, in either brightness.
TEST(ColorScheme, RolesHaveTheStandardTones)
{
    const struct
    {
        const char *name;
        // A pointer to member lets one row read the same role from both the light and the dark
        // scheme. A new role needs just one more row.
        ArgbColor ColorScheme::*role;
        double light, dark;
    } roles[] = {
        {"primary", &ColorScheme::primary, 40, 80},
        {"onPrimary", &ColorScheme::onPrimary, 100, 20},
        {"primaryContainer", &ColorScheme::primaryContainer, 90, 30},
        {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 10, 90},
        {"secondary", &ColorScheme::secondary, 40, 80},
        {"onSecondary", &ColorScheme::onSecondary, 100, 20},
        {"secondaryContainer", &ColorScheme::secondaryContainer, 90, 30},
        {"onSecondaryContainer", &ColorScheme::onSecondaryContainer, 10, 90},
        {"tertiary", &ColorScheme::tertiary, 40, 80},
        {"onTertiary", &ColorScheme::onTertiary, 100, 20},
        {"tertiaryContainer", &ColorScheme::tertiaryContainer, 90, 30},
        {"onTertiaryContainer", &ColorScheme::onTertiaryContainer, 10, 90},
        {"error", &ColorScheme::error, 40, 80},
        {"onError", &ColorScheme::onError, 100, 20},
        {"errorContainer", &ColorScheme::errorContainer, 90, 30},
        {"onErrorContainer", &ColorScheme::onErrorContainer, 10, 90},
        {"background", &ColorScheme::background, 98, 6},
        {"onBackground", &ColorScheme::onBackground, 10, 90},
        {"surface", &ColorScheme::surface, 98, 6},
        {"onSurface", &ColorScheme::onSurface, 10, 90},
        {"surfaceVariant", &ColorScheme::surfaceVariant, 90, 30},
        {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 30, 80},
        {"surfaceDim", &ColorScheme::surfaceDim, 87, 6},
        {"surfaceBright", &ColorScheme::surfaceBright, 98, 24},
        {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest, 100, 4},
        {"surfaceContainerLow", &ColorScheme::surfaceContainerLow, 96, 10},
        {"surfaceContainer", &ColorScheme::surfaceContainer, 94, 12},
        {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh, 92, 17},
        {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 90, 22},
        {"outline", &ColorScheme::outline, 50, 60},
        {"outlineVariant", &ColorScheme::outlineVariant, 80, 30},
        {"shadow", &ColorScheme::shadow, 0, 0},
        {"scrim", &ColorScheme::scrim, 0, 0},
        {"inverseSurface", &ColorScheme::inverseSurface, 20, 90},
        {"onInverseSurface", &ColorScheme::onInverseSurface, 95, 20},
        {"inversePrimary", &ColorScheme::inversePrimary, 80, 40},
        {"surfaceTint", &ColorScheme::surfaceTint, 40, 80},
    };
    // Two different seeds have to give the same tones, since the seed sets hue and chroma but not
    // how light a role is.
    for (ArgbColor seed : {kBaselineSeed, kDefaultPrimaryColor}) {
        const ColorScheme light = buildAppColorScheme(Brightness::light, seed, std::nullopt);
        const ColorScheme dark = buildAppColorScheme(Brightness::dark, seed, std::nullopt);
        EXPECT_EQ(light.brightness, Brightness::light);
        EXPECT_EQ(dark.brightness, Brightness::dark);
        for (const auto &r : roles) {
            // A colour holds 8 bits per channel, so the tone read back is slightly off the one
            // asked for. Half a tone covers that and still tells neighbours such as 10 and 12
            // apart.
            EXPECT_NEAR(Hct::fromArgb(light.*r.role).tone, r.light, 0.5) << r.name << " light";
            EXPECT_NEAR(Hct::fromArgb(dark.*r.role).tone, r.dark, 0.5) << r.name << " dark";
            EXPECT_EQ((light.*r.role).alpha(), 255) << r.name;
        }
        // Compared exactly, as both are the same tone of the same palette.
        EXPECT_EQ(light.surfaceTint, light.primary);
        EXPECT_EQ(dark.surfaceTint, dark.primary);
    }
}

// Published values of the Material 3 baseline: the seed is its own primary tone 40, and the
// error palette (hue 25, chroma 84) is the same for every seed.
TEST(ColorScheme, BaselineSeedMatchesPublishedColours)
{
    const ColorScheme light = buildAppColorScheme(Brightness::light, kBaselineSeed, std::nullopt);
    const ColorScheme dark = buildAppColorScheme(Brightness::dark, kBaselineSeed, std::nullopt);
    const struct
    {
        const char *name;
        ArgbColor actual;
        // The last two rows take this from the opposite scheme: inversePrimary has tones 80 and 40
        // where primary has 40 and 80, so each has to equal the other scheme's primary exactly.
        quint32 expected;
    } cases[] = {
        {"light primary", light.primary, 0xFF6750A4u},
        {"light onPrimary", light.onPrimary, 0xFFFFFFFFu},
        {"light error", light.error, 0xFFBA1A1Au},
        {"light onError", light.onError, 0xFFFFFFFFu},
        {"light errorContainer", light.errorContainer, 0xFFFFDAD6u},
        {"light onErrorContainer", light.onErrorContainer, 0xFF410002u},
        {"dark error", dark.error, 0xFFFFB4ABu},
        {"dark onError", dark.onError, 0xFF690005u},
        {"dark errorContainer", dark.errorContainer, 0xFF93000Au},
        {"dark onErrorContainer", dark.onErrorContainer, 0xFFFFDAD6u},
        {"light inversePrimary", light.inversePrimary, dark.primary.argb},
        {"dark inversePrimary", dark.inversePrimary, light.primary.argb},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hex(c.actual), hex({c.expected})) << c.name;
}

// Secondary and tertiary follow from the seed's hue; neutral roles are pure greys whatever
// the seed (white neutral keys); a dull seed still gets a colourful primary palette.
TEST(ColorScheme, PalettesFollowFromTheSeed)
{
    // The third seed is nearly grey. It exercises the lower limit of 48 on the primary chroma.
    for (ArgbColor seed : {kBaselineSeed, kDefaultPrimaryColor, ArgbColor {0xFF6F7A7Bu}}) {
        const Hct key = Hct::fromArgb(seed);
        const SchemePalettes p = schemePalettes(seed);
        // The seed's own chroma is kept when it is above 48 and raised to 48 otherwise. The
        // palette is computed in doubles, so the tolerance can be tiny here.
        EXPECT_NEAR(p.primary.chroma(), std::max(key.chroma, 48.0), 1e-9);
        EXPECT_NEAR(p.secondary.chroma(), 16.0, 1e-9);
        EXPECT_NEAR(p.tertiary.chroma(), 24.0, 1e-9);
        EXPECT_LT(hueTurn(key.hue, p.primary.hue()), 1e-9);
        EXPECT_LT(hueTurn(key.hue, p.secondary.hue()), 1e-9);
        // Tertiary lies 60 degrees from the seed, while primary and secondary keep its hue.
        EXPECT_NEAR(hueTurn(key.hue, p.tertiary.hue()), 60.0, 1e-9);

        const ColorScheme light = buildAppColorScheme(Brightness::light, seed, std::nullopt);
        const Hct secondary = Hct::fromArgb(light.secondary);
        // The same chroma and hue are now read back from a finished colour. Rounding to 8-bit
        // channels shifts them, and hue most of all at low chroma, so the limits grow to 1 chroma
        // and 3 degrees.
        EXPECT_NEAR(secondary.chroma, 16.0, 1.0);
        EXPECT_LT(hueTurn(key.hue, secondary.hue), 3.0);
        const Hct tertiary = Hct::fromArgb(light.tertiary);
        EXPECT_NEAR(tertiary.chroma, 24.0, 1.0);
        EXPECT_NEAR(hueTurn(key.hue, tertiary.hue), 60.0, 3.0);

        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const ColorScheme s = buildAppColorScheme(b, seed, std::nullopt);
            for (ArgbColor grey : {s.surface, s.onSurface, s.surfaceContainerHigh, s.outline,
                     s.outlineVariant, s.surfaceVariant, s.inverseSurface}) {
                // Equal channels mean no tint at all. This is compared exactly: a difference of
                // one step would already show that the seed's hue had got into a neutral role.
                EXPECT_EQ(grey.red(), grey.green()) << hex(grey).toStdString();
                EXPECT_EQ(grey.green(), grey.blue()) << hex(grey).toStdString();
            }
        }
    }
}
