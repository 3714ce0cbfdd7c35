/*
 * Passes layout questions on to the shared constants and free functions and turns their results
 * into types that QML can read, without storing anything.
 */
#include "ui/shell/layout/pagelayoutfacade.h"

#include "ui/shell/layout/layoutmetrics.h"
#include "ui/shell/layout/pageinsets.h"
#include "ui/shell/theme/pagegradient.h"

#include <QtMath>

namespace parcelo {

qreal PageLayoutFacade::compactWidthLimit() const
{
    return kCompactWidthLimit;
}

qreal PageLayoutFacade::pageMaxContentWidth() const
{
    return kPageMaxContentWidth;
}

qreal PageLayoutFacade::dialogTextMaxWidth() const
{
    return kDialogTextMaxWidth;
}

qreal PageLayoutFacade::bottomSheetMaxWidth() const
{
    return kBottomSheetMaxWidth;
}

qreal PageLayoutFacade::gradientMiddleStop() const
{
    // Index 1 is the second stop, so the gradient must have two or more; colours and direction are
    // placeholders here, since only the position is read.
    return pageBackgroundGradient(ColorScheme {}, false).stops[1].position;
}

bool PageLayoutFacade::isCompact(qreal windowWidth) const
{
    return isCompactWidth(windowWidth);
}

QVariantMap PageLayoutFacade::insets(
    qreal availableWidth, bool isTab, bool rightToLeft, qreal safeLeft, qreal safeRight) const
{
    const PageInsets insets
        = pageInsetsOf(availableWidth, QMarginsF(safeLeft, 0, safeRight, 0), isTab, rightToLeft);
    // QML reads the struct by these three key names, so a renamed key would read as undefined
    // there.
    return {{QStringLiteral("contentWidth"), insets.contentWidth},
        {QStringLiteral("left"), insets.left}, {QStringLiteral("right"), insets.right}};
}

qreal PageLayoutFacade::gradientRotation(bool rightToLeft) const
{
    // Converts from radians, so a half turn of π is given as 180.
    return qRadiansToDegrees(pageBackgroundGradient(ColorScheme {}, rightToLeft).rotation);
}

} // namespace parcelo
