#pragma once

#include "core/settings/argbcolor.h"
#include "ui/shell/theme/tonalpalette.h"

#include <optional>

namespace parcelo {

enum class Brightness { light, dark };

// Every colour role of a Material 3 colour scheme, as opaque ARGB values.
struct ColorScheme
{
    Brightness brightness = Brightness::light;

    ArgbColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    ArgbColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    ArgbColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    ArgbColor error, onError, errorContainer, onErrorContainer;
    ArgbColor background, onBackground;
    ArgbColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    ArgbColor surfaceDim, surfaceBright;
    ArgbColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    ArgbColor outline, outlineVariant, shadow, scrim;
    ArgbColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

    bool operator==(const ColorScheme &) const = default;
};

// A role left unset (ArgbColor{}, alpha 0) counts as absent: the fall-back stands in.
constexpr ArgbColor roleOr(ArgbColor role, ArgbColor fallBack)
{
    return role.alpha() != 0 ? role : fallBack;
}

// The seed of both themes: the accent colour when set, else the system's dynamic
// colour, else the default accent colour.
ArgbColor themeSeed(std::optional<ArgbColor> accent, std::optional<ArgbColor> dynamicSeed);

// The tonal palettes that the scheme's roles take their tones from.
struct SchemePalettes
{
    TonalPalette primary, secondary, tertiary, neutral, neutralVariant, error;
};

// The palettes of a seed: primary = the seed's hue with at least chroma 48, secondary = the
// same hue at chroma 16, tertiary = the hue turned by 60° at chroma 24, neutral and neutral
// variant greys (white keys), error hue 25 at chroma 84.
SchemePalettes schemePalettes(ArgbColor seed);

// The Material 3 tonal-palette scheme (HCT colour space) for one brightness: primary key =
// the seed, neutral and neutral-variant keys white, secondary and tertiary derived from the
// primary key, the standard tones per role.
ColorScheme buildAppColorScheme(
    Brightness brightness, std::optional<ArgbColor> accent, std::optional<ArgbColor> dynamicSeed);

} // namespace parcelo
