/*
 * Builds the page gradient as a tilt and three colour stops, and separately turns a tilt into end
 * points within a rectangle, so one gradient serves rectangles of different sizes.
 */
#include "ui/shell/theme/pagegradient.h"

#include "ui/shell/theme/themeroles.h"

#include <cmath>
#include <numbers>

namespace parcelo {

namespace {

constexpr double kTilt = 15.0 * std::numbers::pi / 180.0;
constexpr double kMiddleStop = 0.32;

} // namespace

PageGradient pageBackgroundGradient(const ColorScheme &scheme, bool rightToLeft)
{
    const GradientOpacities o = gradientOpacities(scheme.brightness);
    return {
        .rotation = rightToLeft ? kTilt : -kTilt,
        .stops {{
            {0.0, withOpacity(scheme.primary, o.primary)},
            {kMiddleStop, withOpacity(scheme.surface, o.surface)},
            {1.0, withOpacity(scheme.secondary, o.secondary)},
        }},
    };
}

GradientLine gradientLine(double rotation, const QRectF &rect)
{
    // The vertical half-line (0, h/2) turned clockwise by the rotation, on screen axes.
    const double half = rect.height() / 2.0;
    // In an 800 by 600 rectangle at -15° this is about (77.6, 289.8), so the line runs from
    // (322.4, 10.2) to (477.6, 589.8).
    const QPointF toEnd(-half * std::sin(rotation), half * std::cos(rotation));
    const QPointF centre = rect.center();
    return {centre - toEnd, centre + toEnd};
}

} // namespace parcelo
