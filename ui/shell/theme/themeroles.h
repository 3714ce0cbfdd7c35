#pragma once

#include "ui/shell/theme/colorscheme.h"

namespace parcelo {

// The colours every screen reads, one per theme accessor, from one scheme. A role left
// unset in the scheme (ArgbColor{}, alpha 0) counts as absent and takes its fall-back.
struct ThemeRoles
{
    ArgbColor primary, onPrimary;
    ArgbColor primaryContainer; // else primary
    ArgbColor onPrimaryContainer; // else on-primary
    ArgbColor secondary;
    ArgbColor secondaryContainer; // else secondary
    ArgbColor surface;
    ArgbColor surfaceContainerLow; // else surface
    ArgbColor onSurface;
    // Secondary texts (subtitles, figures, empty states): on-surface at 50 %, a fixed part
    // of the design even where it reads below 4.5:1. Texts of no fixed colour take
    // on-surface variant instead.
    ArgbColor mutedText;
    // Contents of a disabled control: on-surface at 38 %, Material 3's disabled opacity.
    ArgbColor disabledContent;
    ArgbColor onSurfaceVariant; // else on-surface
    ArgbColor divider; // outline variant, else on-background, else on-surface
    ArgbColor error, onError;
    ArgbColor errorContainer; // else error
    ArgbColor onErrorContainer; // else on-error
    ArgbColor onInverseSurface; // else surface
    ArgbColor inversePrimary; // else on-primary
    ArgbColor surfaceTint; // else primary
    ArgbColor surfaceRaised; // surface tinted for elevation 3
    ArgbColor surfaceElevated; // surface tinted for elevation 5
    bool isDark = false;

    bool operator==(const ThemeRoles &) const = default;
};

ThemeRoles themeRoles(const ColorScheme &scheme);

// A colour a screen fixes whatever the theme, and the text and icons drawn on it.
struct FixedColorPair
{
    ArgbColor background, foreground;
};

// The pairing request page's answers: green "Approve" and red "Decline", both with white
// text and icons, as the design draws them.
inline constexpr FixedColorPair kApproveColors {{0xFF4CAF50u}, {0xFFFFFFFFu}};
inline constexpr FixedColorPair kDeclineColors {{0xFFF44336u}, {0xFFFFFFFFu}};

// Opacity of the surface tint laid over a surface at an elevation (in logical pixels), by
// Material 3's tonal elevation levels: 0 → 0, 1 → 5 %, 3 → 8 %, 6 → 11 %, 8 → 12 %,
// 12 and above → 14 %, linear in between.
double surfaceTintOpacity(double elevation);

// The surface with the tint laid over it at the opacity of that elevation.
ArgbColor applySurfaceTint(ArgbColor surface, ArgbColor tint, double elevation);

// The colour with its alpha replaced by opacity (0..1) · 255, rounded.
ArgbColor withOpacity(ArgbColor color, double opacity);

// Opacities of the page background gradient's three colours.
struct GradientOpacities
{
    double primary, surface, secondary;
};

GradientOpacities gradientOpacities(Brightness brightness);

} // namespace parcelo
