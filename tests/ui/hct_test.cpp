/*
 * Checks the conversion between ARGB colours and hue, chroma and tone in both directions. Fixed
 * tables pin single colours and one palette; the grids then send colours through fromArgb and
 * solveHct and back, or request arbitrary coordinates and measure the result. Exact matches are
 * compared as hex text, while measured coordinates get a tolerance.
 */
#include "ui/shell/theme/cam16.h"
#include "ui/shell/theme/hct.h"
#include "ui/shell/theme/tonalpalette.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// Pads to eight digits so that alpha and leading zeros stay visible. The digits come out in lower
// case, which expected strings such as "ff6750a4" must follow.
QString hex(ArgbColor color)
{
    return QStringLiteral("%1").arg(color.argb, 8, 16, QLatin1Char('0'));
}

} // namespace

// Reference CAM16 and L* values of the sRGB primaries and white under the standard viewing
// conditions.
TEST(Hct, KnownColoursHaveTheirPublishedCoordinates)
{
    const struct
    {
        quint32 argb;
        double hue, chroma, j, tone;
    } cases[] = {
        {0xFFFF0000u, 27.408, 113.357, 46.445, 53.233},
        {0xFF00FF00u, 142.139, 108.410, 79.332, 87.737},
        {0xFF0000FFu, 282.788, 87.230, 25.466, 32.302},
        {0xFFFFFFFFu, 209.492, 2.869, 100.0, 100.0},
    };
    for (const auto &c : cases) {
        const auto cam = color::Cam16::fromArgb({c.argb});
        const Hct hct = Hct::fromArgb({c.argb});
        EXPECT_NEAR(cam.hue, c.hue, 0.001) << hex({c.argb}).toStdString();
        EXPECT_NEAR(cam.chroma, c.chroma, 0.001) << hex({c.argb}).toStdString();
        EXPECT_NEAR(cam.j, c.j, 0.001) << hex({c.argb}).toStdString();
        // Tone is L*, a different scale from CAM16's j: red has 53.233 on one and 46.445 on the
        // other.
        EXPECT_NEAR(hct.tone, c.tone, 0.001) << hex({c.argb}).toStdString();
    }
    const Hct black = Hct::fromArgb({0xFF000000u});
    EXPECT_EQ(black.chroma, 0.0);
    EXPECT_EQ(black.tone, 0.0);
}

TEST(Hct, BluePaletteMatchesPublishedTones)
{
    const Hct blue = Hct::fromArgb({0xFF0000FFu});
    const TonalPalette palette(blue.hue, blue.chroma);
    const struct
    {
        int tone;
        quint32 argb;
    } cases[] = {
        {100, 0xFFFFFFFFu},
        {95, 0xFFF1EFFFu},
        {90, 0xFFE0E0FFu},
        {80, 0xFFBEC2FFu},
        {70, 0xFF9DA3FFu},
        {60, 0xFF7C84FFu},
        {50, 0xFF5A64FFu},
        {40, 0xFF343DFFu},
        {30, 0xFF0000EFu},
        {20, 0xFF0001ACu},
        {10, 0xFF00006Eu},
        {0, 0xFF000000u},
    };
    // No chroma fits at either end, so tones 100 and 0 must be exact white and black although the
    // palette asks for 87.23.
    for (const auto &c : cases)
        EXPECT_EQ(hex(palette.tone(c.tone)), hex({c.argb})) << "tone " << c.tone;
}

TEST(Hct, SeedColourIsItsOwnToneInItsPalette)
{
    // The Material 3 baseline seed: tone 40 of its palette is the seed itself.
    const Hct seed = Hct::fromArgb({0xFF6750A4u});
    EXPECT_NEAR(seed.tone, 40.0, 0.1);
    EXPECT_EQ(hex(solveHct(seed.hue, seed.chroma, 40.0)), QStringLiteral("ff6750a4"));
}

// Every 8-bit sRGB colour on a coarse grid comes back from its own HCT coordinates.
TEST(Hct, SolverReproducesColoursFromTheirCoordinates)
{
    // Steps of 15 hit both 0 and 255, giving 18 values a channel and 5,832 colours. ASSERT stops
    // at the first mismatch.
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15) {
                const ArgbColor color = color::argbFromRgb(r, g, b);
                const Hct hct = Hct::fromArgb(color);
                ASSERT_EQ(hex(solveHct(hct.hue, hct.chroma, hct.tone)), hex(color));
            }
}

// For any request the result keeps the tone and the hue, and gives up chroma only where
// it reaches the edge of sRGB.
TEST(Hct, SolverKeepsToneAndHueAndLimitsChromaToTheGamut)
{
    for (double hue = 15; hue < 360; hue += 30)
        for (double chroma = 0; chroma <= 100; chroma += 10)
            for (double tone = 20; tone <= 80; tone += 10) {
                const ArgbColor color = solveHct(hue, chroma, tone);
                const Hct result = Hct::fromArgb(color);
                const std::string at = hex(color).toStdString();
                EXPECT_NEAR(result.tone, tone, 0.5) << at;
                EXPECT_LE(result.chroma, chroma + 2.5) << at;
                // Near grey, rounding to 8 bits can swing the hue widely, so it is compared only
                // above chroma 5.
                if (chroma > 0 && result.chroma > 5) {
                    // Wraps the difference around the circle: 1 against 345 is -344, which becomes
                    // 16.
                    const double turn = std::abs(std::remainder(result.hue - hue, 360.0));
                    EXPECT_LE(turn, 4.0) << at;
                }
                if (result.chroma < chroma - 2.5) {
                    // For an 8-bit channel the remainder is zero only at 0 and 255, the faces of
                    // the sRGB cube.
                    const bool onEdge = color.red() % 255 == 0 || color.green() % 255 == 0
                        || color.blue() % 255 == 0;
                    EXPECT_TRUE(onEdge) << at;
                }
            }
}
