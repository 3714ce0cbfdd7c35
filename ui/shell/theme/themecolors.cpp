#include "ui/shell/theme/themecolors.h"

namespace parcelo {

namespace {

// Opacity of the surface tint over a surface for an elevation, between the design
// system's steps (1: 5 %, 3: 8 %, 6: 11 %, 8: 12 %, 12: 14 %).
double tintOpacityFor(double elevation)
{
    struct Step
    {
        double elevation;
        double opacity;
    };
    static constexpr Step steps[]
        = {{0, 0}, {1, 0.05}, {3, 0.08}, {6, 0.11}, {8, 0.12}, {12, 0.14}};
    for (size_t i = 1; i < std::size(steps); ++i) {
        if (elevation <= steps[i].elevation) {
            const Step &a = steps[i - 1];
            const Step &b = steps[i];
            return a.opacity
                + (b.opacity - a.opacity) * (elevation - a.elevation) / (b.elevation - a.elevation);
        }
    }
    return steps[std::size(steps) - 1].opacity;
}

QColor blend(const QColor &base, const QColor &over, double opacity)
{
    return QColor::fromRgbF(float(base.redF() * (1 - opacity) + over.redF() * opacity),
        float(base.greenF() * (1 - opacity) + over.greenF() * opacity),
        float(base.blueF() * (1 - opacity) + over.blueF() * opacity), base.alphaF());
}

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

struct GradientOpacities
{
    double primary, surface, secondary;
};

constexpr GradientOpacities kLightGradient {0.1, 0.04, 0.02};
constexpr GradientOpacities kDarkGradient {0.1, 0.06, 0.03};

} // namespace

QColor toQColor(ArgbColor color)
{
    return QColor::fromRgba(color.argb);
}

ThemeColors resolveThemeColors(const ColorScheme &s)
{
    const bool dark = s.brightness == Brightness::dark;
    ThemeColors c;
    auto set = [&c](ThemeColor role, const QColor &value) { c[size_t(role)] = value; };
    using R = ThemeColor;
    set(R::primary, toQColor(s.primary));
    set(R::onPrimary, toQColor(s.onPrimary));
    set(R::primaryContainer, toQColor(s.primaryContainer));
    set(R::onPrimaryContainer, toQColor(s.onPrimaryContainer));
    set(R::secondary, toQColor(s.secondary));
    set(R::onSecondary, toQColor(s.onSecondary));
    set(R::secondaryContainer, toQColor(s.secondaryContainer));
    set(R::onSecondaryContainer, toQColor(s.onSecondaryContainer));
    set(R::tertiary, toQColor(s.tertiary));
    set(R::onTertiary, toQColor(s.onTertiary));
    set(R::tertiaryContainer, toQColor(s.tertiaryContainer));
    set(R::onTertiaryContainer, toQColor(s.onTertiaryContainer));
    set(R::error, toQColor(s.error));
    set(R::onError, toQColor(s.onError));
    set(R::errorContainer, toQColor(s.errorContainer));
    set(R::onErrorContainer, toQColor(s.onErrorContainer));
    set(R::background, toQColor(s.background));
    set(R::onBackground, toQColor(s.onBackground));
    set(R::surface, toQColor(s.surface));
    set(R::onSurface, toQColor(s.onSurface));
    set(R::surfaceVariant, toQColor(s.surfaceVariant));
    set(R::onSurfaceVariant, toQColor(s.onSurfaceVariant));
    set(R::surfaceContainerLowest, toQColor(s.surfaceContainerLowest));
    set(R::surfaceContainerLow, toQColor(s.surfaceContainerLow));
    set(R::surfaceContainer, toQColor(s.surfaceContainer));
    set(R::surfaceContainerHigh, toQColor(s.surfaceContainerHigh));
    set(R::surfaceContainerHighest, toQColor(s.surfaceContainerHighest));
    set(R::surfaceRaised, blend(toQColor(s.surface), toQColor(s.surfaceTint), tintOpacityFor(3)));
    set(R::surfaceElevated, blend(toQColor(s.surface), toQColor(s.surfaceTint), tintOpacityFor(5)));
    set(R::outline, toQColor(s.outline));
    set(R::divider, toQColor(s.outlineVariant));
    set(R::mutedText, withOpacity(toQColor(s.onSurface), 0.5));
    set(R::inverseSurface, toQColor(s.inverseSurface));
    set(R::onInverseSurface, toQColor(s.onInverseSurface));
    set(R::inversePrimary, toQColor(s.inversePrimary));
    set(R::surfaceTint, toQColor(s.surfaceTint));
    set(R::shadow, toQColor(s.shadow));
    set(R::scrim, toQColor(s.scrim));
    set(R::dialogBackground, toQColor(s.surfaceContainer));
    set(R::fabBackground, toQColor(dark ? s.primaryContainer : s.primary));
    set(R::fabForeground, toQColor(dark ? s.onPrimaryContainer : s.onPrimary));
    set(R::elevatedButtonForeground, dark ? QColor(Qt::white) : toQColor(s.primary));
    const GradientOpacities g = dark ? kDarkGradient : kLightGradient;
    set(R::gradientStart, withOpacity(toQColor(s.primary), g.primary));
    set(R::gradientMiddle, withOpacity(toQColor(s.surface), g.surface));
    set(R::gradientEnd, withOpacity(toQColor(s.secondary), g.secondary));
    return c;
}

ThemeColors interpolate(const ThemeColors &from, const ThemeColors &to, double t)
{
    ThemeColors out;
    for (size_t i = 0; i < out.size(); ++i) {
        const QColor &a = from[i];
        const QColor &b = to[i];
        auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
        out[i] = QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
    }
    return out;
}

} // namespace parcelo
