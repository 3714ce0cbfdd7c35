/*
 * Derives a complete light or dark colour scheme from a single seed colour. buildAppColorScheme
 * lets themeSeed choose the seed, has schemePalettes turn it into six palettes, then walks
 * kRoleTones and fills each role with one tone of one palette. The palettes don't depend on
 * brightness, so both themes of a seed share their hues and differ only in the tones taken.
 */
#include "ui/shell/theme/colorscheme.h"

#include "ui/shell/theme/hct.h"

#include <algorithm>

namespace parcelo {

// Presence decides, not value: an accent that is set to black still wins over the dynamic seed.
// Transparency in the seed has no effect on the palettes, since the conversion to HCT reads only
// red, green and blue.
ArgbColor themeSeed(std::optional<ArgbColor> accent, std::optional<ArgbColor> dynamicSeed)
{
    if (accent)
        return *accent;
    if (dynamicSeed)
        return *dynamicSeed;
    return kDefaultPrimaryColor;
}

namespace {

// Chroma of the derived palettes: the primary keeps at least a clearly coloured chroma even
// for a greyish seed; secondary and tertiary are quieter companions of the seed's hue.
constexpr double kMinPrimaryChroma = 48.0;
constexpr double kSecondaryChroma = 16.0;
// Degrees added to the seed's hue.
constexpr double kTertiaryHueShift = 60.0;
constexpr double kTertiaryChroma = 24.0;
constexpr double kErrorHue = 25.0;
constexpr double kErrorChroma = 84.0;

// One row of the role table: which scheme member to write, which palette to read, and the tone (0
// black to 100 white) for each brightness. Member pointers let one loop serve all roles.
struct RoleTone
{
    ArgbColor ColorScheme::*role;
    TonalPalette SchemePalettes::*palette;
    double light;
    double dark;
};

namespace from {
constexpr auto primary = &SchemePalettes::primary;
constexpr auto secondary = &SchemePalettes::secondary;
constexpr auto tertiary = &SchemePalettes::tertiary;
constexpr auto neutral = &SchemePalettes::neutral;
constexpr auto neutralVariant = &SchemePalettes::neutralVariant;
constexpr auto error = &SchemePalettes::error;
} // namespace from

// Tones carry the contrast: a role and its "on" partner must stay far apart, as with primary 40
// under onPrimary 100 in light and 80 under 20 in dark. A role that has no row here is not written
// by buildAppColorScheme, so a new ColorScheme colour needs a row of its own.
constexpr RoleTone kRoleTones[] = {
    {&ColorScheme::primary, from::primary, 40, 80},
    {&ColorScheme::onPrimary, from::primary, 100, 20},
    {&ColorScheme::primaryContainer, from::primary, 90, 30},
    {&ColorScheme::onPrimaryContainer, from::primary, 10, 90},
    {&ColorScheme::inversePrimary, from::primary, 80, 40},
    {&ColorScheme::surfaceTint, from::primary, 40, 80},
    {&ColorScheme::secondary, from::secondary, 40, 80},
    {&ColorScheme::onSecondary, from::secondary, 100, 20},
    {&ColorScheme::secondaryContainer, from::secondary, 90, 30},
    {&ColorScheme::onSecondaryContainer, from::secondary, 10, 90},
    {&ColorScheme::tertiary, from::tertiary, 40, 80},
    {&ColorScheme::onTertiary, from::tertiary, 100, 20},
    {&ColorScheme::tertiaryContainer, from::tertiary, 90, 30},
    {&ColorScheme::onTertiaryContainer, from::tertiary, 10, 90},
    {&ColorScheme::error, from::error, 40, 80},
    {&ColorScheme::onError, from::error, 100, 20},
    {&ColorScheme::errorContainer, from::error, 90, 30},
    {&ColorScheme::onErrorContainer, from::error, 10, 90},
    {&ColorScheme::background, from::neutral, 98, 6},
    {&ColorScheme::onBackground, from::neutral, 10, 90},
    {&ColorScheme::surface, from::neutral, 98, 6},
    {&ColorScheme::onSurface, from::neutral, 10, 90},
    {&ColorScheme::surfaceDim, from::neutral, 87, 6},
    {&ColorScheme::surfaceBright, from::neutral, 98, 24},
    {&ColorScheme::surfaceContainerLowest, from::neutral, 100, 4},
    {&ColorScheme::surfaceContainerLow, from::neutral, 96, 10},
    {&ColorScheme::surfaceContainer, from::neutral, 94, 12},
    {&ColorScheme::surfaceContainerHigh, from::neutral, 92, 17},
    {&ColorScheme::surfaceContainerHighest, from::neutral, 90, 22},
    {&ColorScheme::inverseSurface, from::neutral, 20, 90},
    {&ColorScheme::onInverseSurface, from::neutral, 95, 20},
    {&ColorScheme::shadow, from::neutral, 0, 0},
    {&ColorScheme::scrim, from::neutral, 0, 0},
    {&ColorScheme::surfaceVariant, from::neutralVariant, 90, 30},
    {&ColorScheme::onSurfaceVariant, from::neutralVariant, 30, 80},
    {&ColorScheme::outline, from::neutralVariant, 50, 60},
    {&ColorScheme::outlineVariant, from::neutralVariant, 80, 30},
};

} // namespace

SchemePalettes schemePalettes(ArgbColor seed)
{
    // Only hue and chroma of the seed are used; its tone is dropped because the table supplies the
    // tones. A seed of chroma 20 is raised to 48 for the primary palette, while one of chroma 90
    // keeps 90. The tertiary hue is not wrapped here: a seed hue of 330 hands 390 to the palette.
    const Hct key = Hct::fromArgb(seed);
    // The neutral keys are white, whose palettes are plain greys: surfaces stay uncoloured
    // whatever the accent.
    return {
        .primary {key.hue, std::max(key.chroma, kMinPrimaryChroma)},
        .secondary {key.hue, kSecondaryChroma},
        .tertiary {key.hue + kTertiaryHueShift, kTertiaryChroma},
        .neutral {0.0, 0.0},
        .neutralVariant {0.0, 0.0},
        .error {kErrorHue, kErrorChroma},
    };
}

ColorScheme buildAppColorScheme(
    Brightness brightness, std::optional<ArgbColor> accent, std::optional<ArgbColor> dynamicSeed)
{
    const SchemePalettes palettes = schemePalettes(themeSeed(accent, dynamicSeed));
    const bool dark = brightness == Brightness::dark;
    ColorScheme scheme;
    scheme.brightness = brightness;
    // For onPrimary in the dark theme, for example, this stores tone 20 of the primary palette in
    // scheme.onPrimary.
    for (const RoleTone &r : kRoleTones)
        scheme.*r.role = (palettes.*r.palette).tone(dark ? r.dark : r.light);
    return scheme;
}

} // namespace parcelo
