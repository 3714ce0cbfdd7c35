#pragma once

#include <QMarginsF>

namespace parcelo {

// Where a page's content sits across the width: at most 500 px wide, centred in the space
// left beside the base padding.
struct PageInsets
{
    double contentWidth = 0;
    double left = 0; // space beside the content, padding included
    double right = 0;

    PageInsets() = default;
    // An infinite or NaN width counts as room for the full content width and no margin.
    explicit PageInsets(double width, QMarginsF basePadding = {});
};

// The insets of a page given its available width and the window's safe-area insets. A page
// shown as a tab of the wide home layout takes the safe area only on its end side (right in
// left-to-right text, left in right-to-left), since the side panel covers the start side.
PageInsets pageInsetsOf(double availableWidth, QMarginsF safeArea, bool isTab, bool rightToLeft);

struct PagePaddingOptions
{
    double top = 0;
    double bottom = 0;
    double minimumSide = 0;
};

// Padding for a page's content: the insets' sides (at least minimumSide) widened by
// extraHorizontal on both sides.
QMarginsF pagePadding(
    const PageInsets &insets, double extraHorizontal, const PagePaddingOptions &options = {});

} // namespace parcelo
