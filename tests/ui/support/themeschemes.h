#pragma once

// The schemes the theme's property tests run over: accents of every kind of hue and chroma,
// and any scheme stripped down to the roles that have no fall-back.

#include "ui/shell/theme/colorscheme.h"

#include <optional>

namespace parcelo::test {

struct Accent
{
    const char *name;
    std::optional<ArgbColor> seed;
};

inline const Accent kAccents[] = {
    {"default", std::nullopt},
    {"red", ArgbColor {0xFFF44336u}},
    {"yellow", ArgbColor {0xFFFFEB3Bu}},
    {"green", ArgbColor {0xFF4CAF50u}},
    {"blue", ArgbColor {0xFF2196F3u}},
    {"purple", ArgbColor {0xFF9C27B0u}},
    {"grey", ArgbColor {0xFF9E9E9Eu}},
    {"black", ArgbColor {0xFF000000u}},
    {"white", ArgbColor {0xFFFFFFFFu}},
};

// The scheme with every role left unset that the theme reads through a fall-back: what a
// scheme from an older or partial source gives.
inline ColorScheme withoutOptionalRoles(ColorScheme s)
{
    for (ArgbColor ColorScheme::*role :
        {&ColorScheme::primaryContainer, &ColorScheme::onPrimaryContainer,
            &ColorScheme::secondaryContainer, &ColorScheme::onSecondaryContainer,
            &ColorScheme::tertiaryContainer, &ColorScheme::onTertiaryContainer,
            &ColorScheme::errorContainer, &ColorScheme::onErrorContainer, &ColorScheme::background,
            &ColorScheme::onBackground, &ColorScheme::surfaceVariant,
            &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainerLowest,
            &ColorScheme::surfaceContainerLow, &ColorScheme::surfaceContainer,
            &ColorScheme::surfaceContainerHigh, &ColorScheme::surfaceContainerHighest,
            &ColorScheme::outline, &ColorScheme::outlineVariant, &ColorScheme::shadow,
            &ColorScheme::scrim, &ColorScheme::inverseSurface, &ColorScheme::onInverseSurface,
            &ColorScheme::inversePrimary, &ColorScheme::surfaceTint})
        s.*role = ArgbColor {};
    return s;
}

} // namespace parcelo::test
