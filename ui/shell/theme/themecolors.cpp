/*
 * Flattens a colour scheme into one array of QColor values, indexed by ThemeColor, and blends two
 * such arrays. Resolving first runs themeRoles, componentStyle and pageBackgroundGradient on the
 * same scheme, then copies their results next to roles taken straight from the scheme through
 * roleOr. The blend works on two finished arrays, so fall-backs and tinted surfaces are settled
 * before it and only channel values move.
 */
#include "ui/shell/theme/themecolors.h"

#include "ui/shell/theme/componentstyle.h"
#include "ui/shell/theme/pagegradient.h"
#include "ui/shell/theme/themeroles.h"

namespace parcelo {

QColor toQColor(ArgbColor color)
{
    // fromRgba keeps the alpha byte, where the QColor constructor taking a QRgb would make the
    // colour opaque; muted text and the gradient stops need theirs.
    return QColor::fromRgba(color.argb);
}

ThemeColors resolveThemeColors(const ColorScheme &s)
{
    const ThemeRoles roles = themeRoles(s);
    const ComponentStyle components = componentStyle(s);
    // The stops' colours; the direction depends on the text direction, not the scheme.
    const PageGradient gradient = pageBackgroundGradient(s, false);
    // Every entry starts as an invalid QColor, so each enumerator before count needs its own set
    // line below.
    ThemeColors c;
    // The enumerator's value is the array index, so the order of the calls below does not matter,
    // but the role named in each one does.
    auto set = [&c](ThemeColor role, ArgbColor value) { c[size_t(role)] = toQColor(value); };
    using R = ThemeColor;
    set(R::primary, roles.primary);
    set(R::onPrimary, roles.onPrimary);
    set(R::primaryContainer, roles.primaryContainer);
    set(R::onPrimaryContainer, roles.onPrimaryContainer);
    set(R::secondary, roles.secondary);
    set(R::onSecondary, s.onSecondary);
    set(R::secondaryContainer, roles.secondaryContainer);
    set(R::onSecondaryContainer, roleOr(s.onSecondaryContainer, s.onSecondary));
    set(R::tertiary, s.tertiary);
    set(R::onTertiary, s.onTertiary);
    set(R::tertiaryContainer, roleOr(s.tertiaryContainer, s.tertiary));
    set(R::onTertiaryContainer, roleOr(s.onTertiaryContainer, s.onTertiary));
    set(R::error, roles.error);
    set(R::onError, roles.onError);
    set(R::errorContainer, roles.errorContainer);
    set(R::onErrorContainer, roles.onErrorContainer);
    set(R::background, roleOr(s.background, s.surface));
    set(R::onBackground, roleOr(s.onBackground, s.onSurface));
    set(R::surface, roles.surface);
    set(R::onSurface, roles.onSurface);
    set(R::surfaceVariant, roleOr(s.surfaceVariant, s.surface));
    set(R::onSurfaceVariant, roles.onSurfaceVariant);
    set(R::surfaceContainerLowest, roleOr(s.surfaceContainerLowest, s.surface));
    set(R::surfaceContainerLow, roles.surfaceContainerLow);
    set(R::surfaceContainer, roleOr(s.surfaceContainer, s.surface));
    set(R::surfaceContainerHigh, roleOr(s.surfaceContainerHigh, s.surface));
    set(R::surfaceContainerHighest, roleOr(s.surfaceContainerHighest, s.surface));
    set(R::surfaceRaised, roles.surfaceRaised);
    set(R::surfaceElevated, roles.surfaceElevated);
    set(R::outline, roleOr(s.outline, roles.onSurfaceVariant));
    set(R::divider, roles.divider);
    set(R::mutedText, roles.mutedText);
    set(R::disabledContent, roles.disabledContent);
    set(R::inverseSurface, roleOr(s.inverseSurface, s.onSurface));
    set(R::onInverseSurface, roles.onInverseSurface);
    set(R::inversePrimary, roles.inversePrimary);
    set(R::surfaceTint, roles.surfaceTint);
    set(R::shadow, roleOr(s.shadow, ArgbColor {0xFF000000u}));
    set(R::scrim, roleOr(s.scrim, ArgbColor {0xFF000000u}));
    set(R::dialogBackground, components.dialogBackground);
    set(R::fabBackground, components.fabBackground);
    set(R::fabForeground, components.fabForeground);
    set(R::elevatedButtonForeground, components.elevatedButtonForeground);
    set(R::gradientStart, gradient.stops[0].color);
    set(R::gradientMiddle, gradient.stops[1].color);
    set(R::gradientEnd, gradient.stops[2].color);
    return c;
}

ThemeColors interpolate(const ThemeColors &from, const ThemeColors &to, double t)
{
    // Both sets are indexed alike, so entry i is the same role in from, to and out.
    ThemeColors out;
    for (size_t i = 0; i < out.size(); ++i) {
        const QColor &a = from[i];
        const QColor &b = to[i];
        // With x 0.2, y 0.6 and t 0.25 this gives 0.3. t is not clamped, so a value outside 0..1
        // extrapolates past the end colours.
        auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
        // Alpha is mixed like the other channels and is not premultiplied, so a translucent colour
        // fades in opacity and hue independently.
        out[i] = QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
    }
    return out;
}

} // namespace parcelo
