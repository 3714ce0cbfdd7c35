/*
 * Derives the colours the screens read from a scheme, filling absent roles from related ones and
 * computing the translucent and tinted variants. An elevation is turned into an opacity by a
 * table, the opacity into an alpha byte by withOpacity, and applySurfaceTint blends with that
 * byte. themeRoles puts these together for the two fixed elevations. The functions hold no state,
 * so equal schemes give equal roles.
 */
#include "ui/shell/theme/themeroles.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace parcelo {

namespace {

constexpr double kRaisedElevation = 3.0;
constexpr double kElevatedElevation = 5.0;
constexpr double kMutedTextOpacity = 0.5;
constexpr double kDisabledContentOpacity = 0.38;

struct TintLevel
{
    double elevation, opacity;
};

// Must stay sorted by strictly rising elevation: the search takes the first entry above the value,
// and the interpolation divides by the gap between neighbours.
constexpr TintLevel kTintLevels[]
    = {{0, 0.0}, {1, 0.05}, {3, 0.08}, {6, 0.11}, {8, 0.12}, {12, 0.14}};

} // namespace

double surfaceTintOpacity(double elevation)
{
    // Covers negative elevations too, so the loop can start at the second entry and always has one
    // below it.
    if (elevation <= kTintLevels[0].elevation)
        return kTintLevels[0].opacity;
    for (auto it = std::begin(kTintLevels) + 1; it != std::end(kTintLevels); ++it) {
        if (elevation < it->elevation) {
            const TintLevel &below = *(it - 1);
            // Elevation 2 lies halfway between levels 1 and 3, so t is 0.5 and the opacity 0.065.
            // An elevation equal to a level gives t 0 and exactly that level's opacity.
            const double t = (elevation - below.elevation) / (it->elevation - below.elevation);
            return std::lerp(below.opacity, it->opacity, t);
        }
    }
    return std::rbegin(kTintLevels)->opacity;
}

ArgbColor withOpacity(ArgbColor color, double opacity)
{
    // Opacity 0.5 gives 127.5, rounded to 128, and 0.38 gives 96.9, rounded to 97. The clamp keeps
    // the result within one byte, so the shift below cannot lose bits.
    const auto alpha = quint32(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
    return {(color.argb & 0x00FFFFFFu) | alpha << 24};
}

ArgbColor applySurfaceTint(ArgbColor surface, ArgbColor tint, double elevation)
{
    // The tint's own alpha is replaced, so only the elevation decides its strength: elevation 3
    // gives 0.08, which is alpha 20.
    const int alpha = withOpacity(tint, surfaceTintOpacity(elevation)).alpha();
    // With alpha 20, a tint channel of 100 over a surface channel of 200 gives 49000 / 255,
    // rounded to 192.
    const auto blend = [alpha](int over, int under) {
        return quint32(std::lround((over * alpha + under * (255 - alpha)) / 255.0));
    };
    // The surface keeps its own alpha; only its red, green and blue move towards the tint.
    return {quint32(surface.alpha()) << 24 | blend(tint.red(), surface.red()) << 16
        | blend(tint.green(), surface.green()) << 8 | blend(tint.blue(), surface.blue())};
}

ThemeRoles themeRoles(const ColorScheme &s)
{
    // Resolved once, so that the surfaceTint role and both tinted surfaces below use the same
    // colour.
    const ArgbColor tint = roleOr(s.surfaceTint, s.primary);
    return {
        .primary = s.primary,
        .onPrimary = s.onPrimary,
        .primaryContainer = roleOr(s.primaryContainer, s.primary),
        .onPrimaryContainer = roleOr(s.onPrimaryContainer, s.onPrimary),
        .secondary = s.secondary,
        .secondaryContainer = roleOr(s.secondaryContainer, s.secondary),
        .surface = s.surface,
        .surfaceContainerLow = roleOr(s.surfaceContainerLow, s.surface),
        .onSurface = s.onSurface,
        .mutedText = withOpacity(s.onSurface, kMutedTextOpacity),
        .disabledContent = withOpacity(s.onSurface, kDisabledContentOpacity),
        .onSurfaceVariant = roleOr(s.onSurfaceVariant, s.onSurface),
        .divider = roleOr(s.outlineVariant, roleOr(s.onBackground, s.onSurface)),
        .error = s.error,
        .onError = s.onError,
        .errorContainer = roleOr(s.errorContainer, s.error),
        .onErrorContainer = roleOr(s.onErrorContainer, s.onError),
        .onInverseSurface = roleOr(s.onInverseSurface, s.surface),
        .inversePrimary = roleOr(s.inversePrimary, s.onPrimary),
        .surfaceTint = tint,
        .surfaceRaised = applySurfaceTint(s.surface, tint, kRaisedElevation),
        .surfaceElevated = applySurfaceTint(s.surface, tint, kElevatedElevation),
        .isDark = s.brightness == Brightness::dark,
    };
}

GradientOpacities gradientOpacities(Brightness brightness)
{
    if (brightness == Brightness::dark)
        return {.primary = 0.1, .surface = 0.06, .secondary = 0.03};
    return {.primary = 0.1, .surface = 0.04, .secondary = 0.02};
}

} // namespace parcelo
