/*
 * Centres a page's content between its side paddings, then turns the result into margins for the
 * page.
 */
#include "ui/shell/layout/pageinsets.h"

#include "ui/shell/layout/layoutmetrics.h"

#include <algorithm>
#include <cmath>

namespace parcelo {

PageInsets::PageInsets(double width, QMarginsF basePadding)
{
    // For a width of 900 with 20 padded on the left, 880 is available, the content takes 500 and
    // each margin is 190, so left is 210 and right 190.
    const double available = std::isfinite(width)
        ? std::max(0.0, width - (basePadding.left() + basePadding.right()))
        : kPageMaxContentWidth;
    contentWidth = std::min(available, kPageMaxContentWidth);
    const double margin = std::max(0.0, (available - contentWidth) / 2.0);
    left = basePadding.left() + margin;
    right = basePadding.right() + margin;
}

PageInsets pageInsetsOf(double availableWidth, QMarginsF safeArea, bool isTab, bool rightToLeft)
{
    QMarginsF padding(safeArea.left(), 0, safeArea.right(), 0);
    if (isTab) {
        if (rightToLeft)
            padding.setRight(0);
        else
            padding.setLeft(0);
    }
    return PageInsets(availableWidth, padding);
}

QMarginsF pagePadding(
    const PageInsets &insets, double extraHorizontal, const PagePaddingOptions &options)
{
    // The minimum applies before the extra: an inset of 10 with minimum 16 and extra 8 gives 24.
    return {std::max(insets.left, options.minimumSide) + extraHorizontal, options.top,
        std::max(insets.right, options.minimumSide) + extraHorizontal, options.bottom};
}

} // namespace parcelo
