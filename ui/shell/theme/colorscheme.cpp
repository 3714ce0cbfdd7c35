#include "ui/shell/theme/colorscheme.h"

namespace parcelo {

ArgbColor themeSeed(std::optional<ArgbColor> accent, std::optional<ArgbColor> dynamicSeed)
{
    if (accent)
        return *accent;
    if (dynamicSeed)
        return *dynamicSeed;
    return kDefaultPrimaryColor;
}

// Placeholder until the tonal-palette scheme lands: fixed Material 3 baseline tones of
// a neutral scheme, seeded only in the primary roles.
ColorScheme buildAppColorScheme(
    Brightness brightness, std::optional<ArgbColor> accent, std::optional<ArgbColor> dynamicSeed)
{
    const ArgbColor seed = themeSeed(accent, dynamicSeed);
    const bool dark = brightness == Brightness::dark;
    const auto c = [](quint32 v) { return ArgbColor {v}; };
    ColorScheme s;
    s.brightness = brightness;
    s.primary = seed;
    s.onPrimary = c(dark ? 0xFF003739u : 0xFFFFFFFFu);
    s.primaryContainer = c(dark ? 0xFF004F53u : 0xFFA0F0F7u);
    s.onPrimaryContainer = c(dark ? 0xFFA0F0F7u : 0xFF002022u);
    s.secondary = c(dark ? 0xFFB1CCCEu : 0xFF4A6365u);
    s.onSecondary = c(dark ? 0xFF1B3436u : 0xFFFFFFFFu);
    s.secondaryContainer = c(dark ? 0xFF324B4Du : 0xFFCCE8EAu);
    s.onSecondaryContainer = c(dark ? 0xFFCCE8EAu : 0xFF051F21u);
    s.tertiary = c(dark ? 0xFFB2C8E8u : 0xFF4B607Cu);
    s.onTertiary = c(dark ? 0xFF1B324Bu : 0xFFFFFFFFu);
    s.tertiaryContainer = c(dark ? 0xFF334863u : 0xFFD3E4FFu);
    s.onTertiaryContainer = c(dark ? 0xFFD3E4FFu : 0xFF041C35u);
    s.error = c(dark ? 0xFFFFB4ABu : 0xFFBA1A1Au);
    s.onError = c(dark ? 0xFF690005u : 0xFFFFFFFFu);
    s.errorContainer = c(dark ? 0xFF93000Au : 0xFFFFDAD6u);
    s.onErrorContainer = c(dark ? 0xFFFFDAD6u : 0xFF410002u);
    s.background = s.surface = c(dark ? 0xFF131313u : 0xFFF9F9F9u);
    s.onBackground = s.onSurface = c(dark ? 0xFFE2E2E2u : 0xFF1B1B1Bu);
    s.surfaceVariant = c(dark ? 0xFF474747u : 0xFFE2E2E2u);
    s.onSurfaceVariant = c(dark ? 0xFFC6C6C6u : 0xFF474747u);
    s.surfaceDim = c(dark ? 0xFF131313u : 0xFFDADADAu);
    s.surfaceBright = c(dark ? 0xFF393939u : 0xFFF9F9F9u);
    s.surfaceContainerLowest = c(dark ? 0xFF0E0E0Eu : 0xFFFFFFFFu);
    s.surfaceContainerLow = c(dark ? 0xFF1B1B1Bu : 0xFFF3F3F3u);
    s.surfaceContainer = c(dark ? 0xFF1F1F1Fu : 0xFFEEEEEEu);
    s.surfaceContainerHigh = c(dark ? 0xFF2A2A2Au : 0xFFE8E8E8u);
    s.surfaceContainerHighest = c(dark ? 0xFF353535u : 0xFFE2E2E2u);
    s.outline = c(dark ? 0xFF919191u : 0xFF777777u);
    s.outlineVariant = c(dark ? 0xFF474747u : 0xFFC6C6C6u);
    s.shadow = s.scrim = c(0xFF000000u);
    s.inverseSurface = c(dark ? 0xFFE2E2E2u : 0xFF303030u);
    s.onInverseSurface = c(dark ? 0xFF303030u : 0xFFF1F1F1u);
    s.inversePrimary = c(dark ? 0xFF006A70u : 0xFF80D4DBu);
    s.surfaceTint = s.primary;
    return s;
}

} // namespace parcelo
