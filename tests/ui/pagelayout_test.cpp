/*
 * Checks the arithmetic behind page layout and background: side insets around a centred column,
 * the compact width limit, and the colours and direction of the gradient. Each function is called
 * with plain numbers, so no window is needed.
 */
#include "ui/shell/layout/layoutmetrics.h"
#include "ui/shell/layout/pageinsets.h"
#include "ui/shell/theme/pagegradient.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace parcelo;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(PageInsets, ContentIsAtMost500WideAndCentred)
{
    // Padding is taken off first and the spare width is then halved: 700 - 40 - 60 leaves 600,
    // which is 100 more than the column, so the sides become 40 + 50 and 60 + 50. An infinite or
    // NaN width gives the full 500 with no centring, and too little room gives 0, not a negative
    // width.
    const struct
    {
        double width;
        QMarginsF padding;
        double content, left, right;
    } cases[] = {
        {1200, {}, 500, 350, 350},
        {300, {}, 300, 0, 0},
        {500, {}, 500, 0, 0},
        {0, {}, 0, 0, 0},
        {kInf, {}, 500, 0, 0},
        {kNaN, {}, 500, 0, 0},
        {kInf, {20, 0, 10, 0}, 500, 20, 10},
        {700, {40, 0, 60, 0}, 500, 90, 110},
        {400, {40, 0, 60, 0}, 300, 40, 60},
        {50, {40, 0, 60, 0}, 0, 40, 60},
    };
    for (const auto &c : cases) {
        const PageInsets insets(c.width, c.padding);
        EXPECT_DOUBLE_EQ(insets.contentWidth, c.content) << c.width;
        EXPECT_DOUBLE_EQ(insets.left, c.left) << c.width;
        EXPECT_DOUBLE_EQ(insets.right, c.right) << c.width;
    }
}

// A tab page of the wide layout takes the safe area on its end side only (1180 px wide, safe
// area 30 px left and 50 px right).
TEST(PageInsets, PageOfTakesSafeAreaOnTheRightSides)
{
    const QMarginsF safeArea(30, 5, 50, 5);
    // An ordinary page loses both sides: (1180 - 80 - 500) / 2 = 300, plus 30 and 50. A tab page
    // loses only the end side: left to right (1180 - 50 - 500) / 2 = 315, with 50 added on the
    // right; right to left (1180 - 30 - 500) / 2 = 325, with 30 added on the left.
    const struct
    {
        bool isTab, rightToLeft;
        double left, right;
    } cases[] = {
        {false, false, 330, 350},
        {false, true, 330, 350},
        {true, false, 315, 365},
        {true, true, 355, 325},
    };
    for (const auto &c : cases) {
        const PageInsets insets = pageInsetsOf(1180, safeArea, c.isTab, c.rightToLeft);
        EXPECT_DOUBLE_EQ(insets.contentWidth, 500);
        EXPECT_DOUBLE_EQ(insets.left, c.left) << c.isTab << c.rightToLeft;
        EXPECT_DOUBLE_EQ(insets.right, c.right) << c.isTab << c.rightToLeft;
    }
}

TEST(PageInsets, PaddingWidensSidesAndKeepsTheMinimum)
{
    PageInsets insets;
    insets.left = 10;
    insets.right = 40;
    EXPECT_EQ(pagePadding(insets, 0), QMarginsF(10, 0, 40, 0));
    // The minimum applies before the extra is added: left max(10, 24) + 8 = 32, right max(40, 24)
    // + 8 = 48.
    EXPECT_EQ(pagePadding(insets, 8, {.top = 4, .bottom = 12, .minimumSide = 24}),
        QMarginsF(32, 4, 48, 12));
}

TEST(PageLayout, CompactBelow700)
{
    EXPECT_TRUE(isCompactWidth(0));
    EXPECT_TRUE(isCompactWidth(699));
    // A fractional width must not be rounded up to the limit; 700 itself is no longer compact.
    EXPECT_TRUE(isCompactWidth(699.5));
    EXPECT_FALSE(isCompactWidth(700));
    EXPECT_FALSE(isCompactWidth(1200));
}

TEST(PageGradient, StopsCarryTheBrightnessOpacities)
{
    const struct
    {
        Brightness brightness;
        // Rounded to the nearest step: 0.1 * 255 = 25.5 gives 26, 0.06 * 255 = 15.3 gives 15 and
        // 0.03 * 255 = 7.65 gives 8.
        int primaryAlpha, surfaceAlpha, secondaryAlpha; // 0.1, 0.04 / 0.06, 0.02 / 0.03 of 255
    } cases[] = {
        {Brightness::light, 26, 10, 5},
        {Brightness::dark, 26, 15, 8},
    };
    for (const auto &c : cases) {
        const ColorScheme s = buildAppColorScheme(c.brightness, std::nullopt, std::nullopt);
        const PageGradient g = pageBackgroundGradient(s, false);
        EXPECT_EQ(g.stops[0].position, 0.0);
        EXPECT_EQ(g.stops[1].position, 0.32);
        EXPECT_EQ(g.stops[2].position, 1.0);
        // The mask drops the alpha byte, which differs from the scheme's colour on purpose and is
        // checked on its own below.
        EXPECT_EQ(g.stops[0].color.argb & 0xFFFFFFu, s.primary.argb & 0xFFFFFFu);
        EXPECT_EQ(g.stops[1].color.argb & 0xFFFFFFu, s.surface.argb & 0xFFFFFFu);
        EXPECT_EQ(g.stops[2].color.argb & 0xFFFFFFu, s.secondary.argb & 0xFFFFFFu);
        EXPECT_EQ(g.stops[0].color.alpha(), c.primaryAlpha);
        EXPECT_EQ(g.stops[1].color.alpha(), c.surfaceAlpha);
        EXPECT_EQ(g.stops[2].color.alpha(), c.secondaryAlpha);
    }
}

// Left to right the line leans counter-clockwise (its top end to the left of centre), right
// to left it is mirrored.
TEST(PageGradient, LineTiltsBy15DegreesMirroredInRightToLeft)
{
    const ColorScheme s = buildAppColorScheme(Brightness::light, std::nullopt, std::nullopt);
    const QRectF rect(0, 0, 200, 100);
    // The line runs through the centre (100, 50) and reaches 50 px, half the height, to each side.
    // That makes dx about 12.94 and dy about 48.30, so left to right it starts near (87.06, 1.70).
    const double dx = 50 * std::sin(15 * std::numbers::pi / 180),
                 dy = 50 * std::cos(15 * std::numbers::pi / 180);
    const struct
    {
        bool rightToLeft;
        QPointF start, end;
    } cases[] = {
        {false, {100 - dx, 50 - dy}, {100 + dx, 50 + dy}},
        {true, {100 + dx, 50 - dy}, {100 - dx, 50 + dy}},
    };
    for (const auto &c : cases) {
        const PageGradient g = pageBackgroundGradient(s, c.rightToLeft);
        // 15 degrees in radians. The sign depends on the reading direction, so it is left to the
        // end points below.
        EXPECT_NEAR(std::abs(g.rotation), 0.2617993877991494, 1e-12);
        const GradientLine line = gradientLine(g.rotation, rect);
        EXPECT_NEAR(line.start.x(), c.start.x(), 1e-9) << c.rightToLeft;
        EXPECT_NEAR(line.start.y(), c.start.y(), 1e-9) << c.rightToLeft;
        EXPECT_NEAR(line.end.x(), c.end.x(), 1e-9) << c.rightToLeft;
        EXPECT_NEAR(line.end.y(), c.end.y(), 1e-9) << c.rightToLeft;
    }

    // A panel 300 px from the window's left edge paints the window's line shifted by -300.
    const GradientLine window = gradientLine(0.3, QRectF(0, 0, 900, 680));
    const GradientLine panel = gradientLine(0.3, QRectF(-300, 0, 900, 680));
    EXPECT_EQ(panel.start, window.start - QPointF(300, 0));
}
