#pragma once

#include "core/settings/argbcolor.h"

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

// The seed of both themes: the accent colour when set, else the system's dynamic
// colour, else the default accent colour.
ArgbColor themeSeed(std::optional<ArgbColor> accent, std::optional<ArgbColor> dynamicSeed);

// The Material 3 tonal-palette scheme (HCT colour space) for one brightness: primary key =
// the seed, neutral and neutral-variant keys white, secondary and tertiary derived from the
// primary key, the standard tones per role.
ColorScheme buildAppColorScheme(
    Brightness brightness, std::optional<ArgbColor> accent, std::optional<ArgbColor> dynamicSeed);

} // namespace parcelo
