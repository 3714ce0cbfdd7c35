#include "ui/shell/effects/shadowpatch.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// The picture stretched over a card of this (whole pixel) size as the toolkit's nine-patch
// does: fixed borders, the flat middle repeated. Returns the alpha at an output pixel.
int stretchedAlpha(const QImage &image, const ShadowPatch &patch, QSize card, int x, int y)
{
    const int outW = card.width() + patch.marginLeft + patch.marginRight;
    const int outH = card.height() + patch.marginTop + patch.marginBottom;
    const auto source = [](int v, int out, int in, int first, int last) {
        if (v < first)
            return v;
        if (v >= out - last)
            return v - (out - in);
        return first; // the flat middle
    };
    const int sx = source(x, outW, image.width(), patch.borderLeft, patch.borderRight);
    const int sy = source(y, outH, image.height(), patch.borderTop, patch.borderBottom);
    return qAlpha(image.pixel(sx, sy));
}

} // namespace

// Stretched to any card, the picture gives what the three shader layers give at every
// pixel, the corners, the soft edges and the flat middle alike, for the cards that use it:
// large cards (stretched), small ones (corner radius cut to the size, drawn as they are)
// and the empty or flat ones that cast nothing.
TEST(ShadowPatch, StretchedPictureMatchesTheLayers)
{
    const struct
    {
        int elevation;
        double radius;
        QSize card;
    } cases[] = {
        {8, 16, {480, 118}}, // a device card
        {8, 16, {61, 57}}, // the smallest card the stretched picture fits
        {3, 5, {40, 40}}, // a file's label thumbnail
        {2, 0, {40, 40}}, // a preview thumbnail (square corners)
        {6, 16, {188, 188}}, // a grid card
        {6, 16, {20, 12}}, // too small for its corners: drawn for its size
        {1, 0, {3, 3}}, {4, 8, {300, 44}},
        {12, 16, {200, 100}}, // beyond the table: drawn as elevation 8
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "elevation " << c.elevation << " radius " << c.radius
                                        << " card " << c.card.width() << "x" << c.card.height());
        const auto patch = shadowPatchFor(c.elevation, c.radius, QSizeF(c.card));
        ASSERT_TRUE(patch.has_value());
        if (patch->stretches) {
            // The picture the provider draws for every stretching card is this one.
            const auto shared = stretchedShadowPatch(c.elevation, c.radius);
            ASSERT_TRUE(shared.has_value());
            EXPECT_EQ(shared->imageSize(), patch->imageSize());
            EXPECT_EQ(shared->borderLeft, patch->borderLeft);
            EXPECT_EQ(shared->borderBottom, patch->borderBottom);
            EXPECT_EQ(shared->marginTop, patch->marginTop);
            ASSERT_LE(patch->borderLeft + patch->borderRight, patch->imageSize().width());
            ASSERT_LE(patch->borderTop + patch->borderBottom, patch->imageSize().height());
        }
        const QImage image = drawShadowPatch(c.elevation, c.radius, QColor(0, 0, 0), *patch);
        ASSERT_EQ(image.size(), patch->imageSize());
        const int outW = c.card.width() + patch->marginLeft + patch->marginRight;
        const int outH = c.card.height() + patch->marginTop + patch->marginBottom;
        int worst = 0;
        for (int y = 0; y < outH; ++y) {
            for (int x = 0; x < outW; ++x) {
                const QPointF at(x - patch->marginLeft + 0.5, y - patch->marginTop + 0.5);
                const int want = int(std::lround(
                    shadowAlphaAt(c.elevation, c.radius, 1.0, QSizeF(c.card), at) * 255));
                worst
                    = std::max(worst, std::abs(want - stretchedAlpha(image, *patch, c.card, x, y)));
            }
        }
        EXPECT_LE(worst, 1);
        // Nothing of the shadow lies beyond the picture.
        for (const QPointF far : {QPointF(-patch->marginLeft - 0.5, c.card.height() / 2.0),
                 QPointF(c.card.width() / 2.0, c.card.height() + patch->marginBottom + 0.5)})
            EXPECT_EQ(shadowAlphaAt(c.elevation, c.radius, 1.0, QSizeF(c.card), far), 0.0);
    }
    EXPECT_FALSE(shadowPatchFor(0, 16, QSizeF(100, 100)).has_value());
    EXPECT_FALSE(shadowPatchFor(8, 16, QSizeF(0, 100)).has_value());
    // A large card shares the one stretched picture with every other large card.
    EXPECT_EQ(shadowPatchId(8, 16, QColor(0, 0, 0, 66), QSizeF(480, 118)),
        shadowPatchId(8, 16, QColor(0, 0, 0, 66), QSizeF(900, 300)));
}

// The shadow falls below the card (the layers are offset downwards) and its colour's
// opacity scales it.
TEST(ShadowPatch, FallsBelowTheCard)
{
    const QSizeF card(200, 100);
    const double above = shadowAlphaAt(8, 16, 1.0, card, QPointF(100, -3));
    const double below = shadowAlphaAt(8, 16, 1.0, card, QPointF(100, 103));
    EXPECT_GT(below, above);
    EXPECT_GT(above, 0.0);
    EXPECT_LT(shadowAlphaAt(8, 16, 0.26, card, QPointF(100, 103)), below);
    EXPECT_NEAR(shadowAlphaAt(8, 16, 1.0, card, QPointF(100, 50)), 1 - 0.45 * 0.6 * 0.65, 1e-9);
}

TEST(ShadowPatch, IdsRoundTrip)
{
    const QColor color(0, 0, 0, 222);
    for (const QSizeF card : {QSizeF(480, 118), QSizeF(20, 12)}) {
        const auto request = parseShadowPatchId(shadowPatchId(6, 16, color, card));
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->elevation, 6);
        EXPECT_EQ(request->radius, 16);
        EXPECT_EQ(request->color, color);
    }
    for (const char *bad : {"", "6/16/ff000000", "x/16/ff000000/0x0", "6/16/ff000000/0x",
             "6/-1/ff000000/0x0", "6/16/ff000000/99999x1"})
        EXPECT_FALSE(parseShadowPatchId(QString::fromLatin1(bad)).has_value()) << bad;
}
