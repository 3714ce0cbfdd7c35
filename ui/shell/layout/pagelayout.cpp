/*
 * Answers QML's questions about page geometry from the shared layout constants, pageInsetsOf and
 * pageBackgroundGradient, and keeps no state of its own between calls.
 */
#include "ui/shell/layout/pagelayout.h"

#include "ui/shell/layout/layoutmetrics.h"
#include "ui/shell/layout/pageinsets.h"
#include "ui/shell/theme/pagegradient.h"

#include <QtMath>

namespace parcelo {

qreal PageLayout::compactWidthLimit() const
{
    return kCompactWidthLimit;
}

qreal PageLayout::pageMaxContentWidth() const
{
    return kPageMaxContentWidth;
}

qreal PageLayout::dialogTextMaxWidth() const
{
    return kDialogTextMaxWidth;
}

qreal PageLayout::bottomSheetMaxWidth() const
{
    return kBottomSheetMaxWidth;
}

qreal PageLayout::gradientMiddleStop() const
{
    // The property is CONSTANT, so this one reading, for a default ColorScheme and left-to-right,
    // stands for every scheme and direction; the gradient needs at least two stops.
    return pageBackgroundGradient(ColorScheme {}, false).stops[1].position;
}

bool PageLayout::isCompact(qreal windowWidth) const
{
    return isCompactWidth(windowWidth);
}

QVariantMap PageLayout::insets(
    qreal availableWidth, bool isTab, bool rightToLeft, qreal safeLeft, qreal safeRight) const
{
    // Only the side margins enter the sum; top and bottom go in as 0.
    const PageInsets insets
        = pageInsetsOf(availableWidth, QMarginsF(safeLeft, 0, safeRight, 0), isTab, rightToLeft);
    return {{QStringLiteral("contentWidth"), insets.contentWidth},
        {QStringLiteral("left"), insets.left}, {QStringLiteral("right"), insets.right}};
}

qreal PageLayout::gradientRotation(bool rightToLeft) const
{
    // The gradient holds its rotation in radians: π/2 comes out as 90.
    return qRadiansToDegrees(pageBackgroundGradient(ColorScheme {}, rightToLeft).rotation);
}

} // namespace parcelo
