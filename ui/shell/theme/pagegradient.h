#pragma once

#include "ui/shell/theme/colorscheme.h"

#include <QPointF>
#include <QRectF>
#include <array>

namespace parcelo {

struct GradientStop
{
    double position; // 0..1 along the gradient line
    ArgbColor color; // with the stop's opacity as alpha
};

// The faint diagonal wash behind every page: primary, surface and secondary at low opacity,
// the line from top centre to bottom centre tilted by 15° (mirrored in right-to-left text).
// Beyond the ends the end colours continue (QML's default pad spread).
struct PageGradient
{
    double rotation; // radians about the rectangle's centre, positive = clockwise on screen
    std::array<GradientStop, 3> stops;
};

PageGradient pageBackgroundGradient(const ColorScheme &scheme, bool rightToLeft);

// The gradient line within a rectangle (y pointing down), for a QML LinearGradient's x1, y1,
// x2, y2. A panel that shows part of the window's gradient passes the window's rectangle
// moved by the panel's offset, so both paint one continuous gradient.
struct GradientLine
{
    QPointF start, end;
};

GradientLine gradientLine(double rotation, const QRectF &rect);

} // namespace parcelo
