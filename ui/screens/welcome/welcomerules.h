#pragma once

#include <QString>

namespace parcelo {

inline constexpr int kWelcomePageCount = 3;

// Carousel geometry for a page whose content column is `contentWidth` wide (at most
// 500 px) in a window `windowWidth` wide: each card takes 88 % of the column, so the
// neighbouring cards show beside the current one in a wide window.
struct WelcomeCarouselGeometry
{
    double cardWidth = 0;
    double viewportFraction = 0.88; // card width / window width, 0..1
};
WelcomeCarouselGeometry welcomeCarouselGeometry(double contentWidth, double windowWidth);

// A card's height: its fixed parts (176 px) plus its title and text measured at the
// card's text width (card width - 60, never below 0), to the next whole pixel.
double welcomeCardTextWidth(double cardWidth);
double welcomeCardHeight(double titleHeight, double textHeight);

// The bottom button's height: max(48, 32 + one line of its label style, rounded up);
// its gap to the window's bottom edge: 16 px on the desktop.
double welcomeBottomBarHeight(double labelLineHeight);
inline constexpr double kWelcomeBottomGap = 16;

// The page a move may go to, or -1 when the move does nothing (an animation runs, the
// target lies outside the pages, or it is the current page).
int welcomeMoveTarget(int current, int target, bool animating);
// A wheel turn over the carousel (positive: down or towards the end): the next page for a positive
// delta, the previous one for a negative delta; -1 when there is none. The larger of the two deltas
// counts, the vertical one when they are equal.
int welcomeWheelTarget(int current, double deltaX, double deltaY);

// The catalogue key of the bottom button's label on a page.
QString welcomeButtonKey(int page);

} // namespace parcelo
