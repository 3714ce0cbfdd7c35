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
    ArgbColor mutedText; // on-surface at 50 % opacity, for secondary texts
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
