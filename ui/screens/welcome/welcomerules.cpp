/*
 * Does the arithmetic of the welcome carousel without any state: sizes come from measured widths
 * and heights, page targets from the current page and a requested move.
 */
#include "ui/screens/welcome/welcomerules.h"

#include <algorithm>
#include <cmath>

namespace parcelo {

WelcomeCarouselGeometry welcomeCarouselGeometry(double contentWidth, double windowWidth)
{
    WelcomeCarouselGeometry geometry;
    geometry.cardWidth = 0.88 * std::max(0.0, contentWidth);
    // Without a positive window width there is nothing to divide by, so the fraction stays 0.88; a
    // 440 px card in an 1100 px window gives 0.4.
    geometry.viewportFraction
        = windowWidth > 0 ? std::clamp(geometry.cardWidth / windowWidth, 0.0, 1.0) : 0.88;
    return geometry;
}

double welcomeCardTextWidth(double cardWidth)
{
    return std::max(0.0, cardWidth - 60);
}

double welcomeCardHeight(double titleHeight, double textHeight)
{
    return std::ceil(176 + titleHeight + textHeight);
}

double welcomeBottomBarHeight(double labelLineHeight)
{
    // A 19.2 px label line gives 32 + 20 = 52, while a 14 px one gives 46 and is raised to 48.
    return std::max(48.0, 32 + std::ceil(labelLineHeight));
}

int welcomeMoveTarget(int current, int target, bool animating)
{
    if (animating || target < 0 || target >= kWelcomePageCount || target == current)
        return -1;
    return target;
}

int welcomeWheelTarget(int current, double deltaX, double deltaY)
{
    // Deltas of -30 across and 20 down pick -30, the previous page.
    const double delta = std::abs(deltaY) >= std::abs(deltaX) ? deltaY : deltaX;
    if (delta == 0)
        return -1;
    const int target = delta > 0 ? current + 1 : current - 1;
    return target >= 0 && target < kWelcomePageCount ? target : -1;
}

QString welcomeButtonKey(int page)
{
    return page >= kWelcomePageCount - 1 ? QStringLiteral("welcome.getStarted")
                                         : QStringLiteral("welcome.next");
}

} // namespace parcelo
