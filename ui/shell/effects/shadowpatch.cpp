/*
 * Computes card shadows on the CPU and lays them out as pictures with fixed borders and a middle
 * that can stretch. layersFor turns an elevation into up to three soft-edged quads, extentsOf
 * measures their reach, and shadowPatchFor uses that to choose between a small stretchable picture
 * and one drawn for the card's size. drawShadowPatch then fills the picture, asking shadowAlphaAt
 * for each pixel. shadowPatchId and parseShadowPatchId carry a request through a string, so their
 * formats must change together.
 */
#include "ui/shell/effects/shadowpatch.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace parcelo {

namespace {

// Offset down, blur and spread (logical pixels) of the key, penumbra and ambient shadows
// per elevation, as Material draws them.
struct LayerSpec
{
    int offsetY;
    int blur;
    int spread;
};
// The row index is the elevation. Row 0 is all zeros, which layersFor takes as "no layer".
constexpr std::array<std::array<LayerSpec, 3>, kMaxShadowElevation + 1> kLayers = {{
    {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {{{1, 3, 0}, {1, 1, 0}, {2, 1, -1}}},
    {{{1, 5, 0}, {2, 2, 0}, {3, 1, -2}}},
    {{{1, 8, 0}, {3, 4, 0}, {3, 3, -2}}},
    {{{2, 4, -1}, {4, 5, 0}, {1, 10, 0}}},
    {{{3, 5, -1}, {5, 8, 0}, {1, 14, 0}}},
    {{{3, 5, -1}, {6, 10, 0}, {1, 18, 0}}},
    {{{4, 5, -2}, {7, 10, 1}, {2, 16, 1}}},
    {{{5, 5, -3}, {8, 10, 1}, {3, 14, 2}}},
}};
// How much of the colour's opacity each layer takes.
constexpr std::array<double, 3> kStrengths = {0.55, 0.4, 0.35};
// The glow shader's spread: the edge ramp starts a little inside its quad and ends a little
// before full strength.
constexpr double kGlowSpread = 0.05;
// A card size far from every clamp, to find the parts of a stretchable picture.
constexpr double kRoomySide = 4096;

// One layer as the glow shader draws it: a quad, and the width of the ramp at its edges.
struct Layer
{
    QRectF quad;
    double ramp = 0;
    bool clamped = false; // its corner radius was cut to the card's size
};

int clampElevation(int elevation)
{
    return std::clamp(elevation, 0, kMaxShadowElevation);
}

// Coordinates have the card's top left corner at 0,0. A skipped layer leaves its slot empty
// instead of moving the others up, because shadowAlphaAt pairs slot k with kStrengths[k].
std::array<std::optional<Layer>, 3> layersFor(int elevation, double radius, QSizeF card)
{
    std::array<std::optional<Layer>, 3> out;
    const auto &specs = kLayers[size_t(clampElevation(elevation))];
    for (size_t k = 0; k < specs.size(); ++k) {
        const LayerSpec &s = specs[k];
        if (s.blur == 0 && s.offsetY == 0 && s.spread == 0)
            continue;
        const double boxW = card.width() + 2.0 * s.spread;
        const double boxH = card.height() + 2.0 * s.spread;
        const double glow = s.blur / 2.0;
        const double wanted = s.blur + radius;
        // The corner may not exceed half the shorter side plus the glow. For elevation 1, radius
        // 12 and a 100x50 card, the first layer has blur 3, so glow 1.5, wanted 15 and limit 26.5:
        // the corner stays 15 and the quad is 133x83, starting at -16.5,-15.5.
        const double limit = std::min(boxW, boxH) / 2.0 + glow;
        const double corner = std::max(0.0, std::min(wanted, limit));
        const double quadW = boxW + 2.0 * glow + 2.0 * corner;
        const double quadH = boxH + 2.0 * glow + 2.0 * corner;
        // A negative spread can shrink a tiny card's box to nothing.
        if (quadW <= 0 || quadH <= 0)
            continue;
        const double inverse = 1.0 - kGlowSpread;
        Layer layer;
        layer.quad
            = QRectF(-s.spread - glow - corner, s.offsetY - s.spread - glow - corner, quadW, quadH);
        // In the same example the ramp is 0.9025 * 1.5 + 30, about 31.35.
        layer.ramp = inverse * inverse * glow + 2.0 * corner;
        layer.clamped = corner < wanted;
        out[k] = layer;
    }
    return out;
}

double smoothstep(double edge, double x)
{
    // A ramp of no width becomes a hard step, which also avoids dividing by zero.
    if (edge <= 0)
        return x > 0 ? 1.0 : 0.0;
    const double t = std::clamp(x / edge, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double layerCoverage(const Layer &layer, QPointF p)
{
    const QRectF &q = layer.quad;
    // Distance to the nearer side on each axis; multiplying the two ramps below is what rounds the
    // corners.
    const double dx = std::min(p.x() - q.left(), q.right() - p.x());
    const double dy = std::min(p.y() - q.top(), q.bottom() - p.y());
    if (dx <= 0 || dy <= 0)
        return 0;
    const double alpha = smoothstep(layer.ramp, dx) * smoothstep(layer.ramp, dy);
    const double half = kGlowSpread / 2.0;
    // Cuts off both ends of the ramp: up to 0.025 gives 0 and from 0.975 gives 1. Squaring then
    // softens the rest, so 0.5 becomes 0.25.
    const double m = std::clamp((alpha - half) / (1.0 - 2.0 * half), 0.0, 1.0);
    return m * m;
}

struct Extents
{
    double left = 0, top = 0, right = 0, bottom = 0; // reach beyond the card
    double innerLeft = 0, innerTop = 0, innerRight = 0, innerBottom = 0; // ramps inside it
    bool clamped = false;
    bool any = false;
};

// Takes the largest reach over the layers for each side separately, since the downward offsets
// make top and bottom differ.
Extents extentsOf(int elevation, double radius, QSizeF card)
{
    Extents e;
    for (const auto &layer : layersFor(elevation, radius, card)) {
        if (!layer)
            continue;
        const QRectF &q = layer->quad;
        e.any = true;
        e.clamped = e.clamped || layer->clamped;
        e.left = std::max(e.left, -q.left());
        e.top = std::max(e.top, -q.top());
        e.right = std::max(e.right, q.right() - card.width());
        e.bottom = std::max(e.bottom, q.bottom() - card.height());
        e.innerLeft = std::max(e.innerLeft, q.left() + layer->ramp);
        e.innerTop = std::max(e.innerTop, q.top() + layer->ramp);
        e.innerRight = std::max(e.innerRight, card.width() - (q.right() - layer->ramp));
        e.innerBottom = std::max(e.innerBottom, card.height() - (q.bottom() - layer->ramp));
    }
    return e;
}

int up(double v)
{
    // The small allowance keeps a rounding error from costing a pixel: 16 plus 1e-10 stays 16,
    // while 16.5 becomes 17.
    return int(std::ceil(v - 1e-9));
}

} // namespace

QSize ShadowPatch::imageSize() const
{
    return QSize(marginLeft + int(drawnFor.width()) + marginRight,
        marginTop + int(drawnFor.height()) + marginBottom);
}

std::optional<ShadowPatch> shadowPatchFor(int elevation, double radius, QSizeF cardSize)
{
    if (clampElevation(elevation) == 0 || cardSize.width() <= 0 || cardSize.height() <= 0)
        return std::nullopt;
    const Extents here = extentsOf(elevation, radius, cardSize);
    if (!here.any)
        return std::nullopt;
    // Measured on a card too large to cut ordinary corners, so the margins and ramps do not depend
    // on this card's size.
    const Extents roomy = extentsOf(elevation, radius, QSizeF(kRoomySide, kRoomySide));
    ShadowPatch patch;
    patch.marginLeft = up(roomy.left);
    patch.marginTop = up(roomy.top);
    patch.marginRight = up(roomy.right);
    patch.marginBottom = up(roomy.bottom);
    const int innerLeft = std::max(0, up(roomy.innerLeft));
    const int innerTop = std::max(0, up(roomy.innerTop));
    const int innerRight = std::max(0, up(roomy.innerRight));
    const int innerBottom = std::max(0, up(roomy.innerBottom));
    // One flat pixel between the ramps is what gets stretched.
    const QSizeF nominal(innerLeft + innerRight + 1, innerTop + innerBottom + 1);
    // The small picture must keep its full corners as well, or stretching it would show a
    // different shadow. For elevation 1 and radius 12 the ramps are 15, 16, 15 and 14 (left, top,
    // right, bottom), so nominal is 31x31. With margins 17, 16, 17 and 18 the picture is 65x65 and
    // each border is 32, leaving one pixel to stretch.
    const bool fits = !here.clamped && cardSize.width() >= nominal.width()
        && cardSize.height() >= nominal.height() && !extentsOf(elevation, radius, nominal).clamped;
    if (fits) {
        patch.drawnFor = nominal;
        patch.borderLeft = patch.marginLeft + innerLeft;
        patch.borderTop = patch.marginTop + innerTop;
        patch.borderRight = patch.marginRight + innerRight;
        patch.borderBottom = patch.marginBottom + innerBottom;
        return patch;
    }
    // Too small for its corners: drawn for this size, nothing stretched.
    return sizedShadowPatch(elevation, radius, cardSize);
}

std::optional<ShadowPatch> stretchedShadowPatch(int elevation, double radius)
{
    auto patch = shadowPatchFor(elevation, radius, QSizeF(kRoomySide, kRoomySide));
    // A radius too large even for the roomy card gives a patch that does not stretch, which is no
    // use without a card size.
    if (!patch || !patch->stretches)
        return std::nullopt;
    return patch;
}

std::optional<ShadowPatch> sizedShadowPatch(int elevation, double radius, QSizeF cardSize)
{
    // Whole pixels, at least one each way, so imageSize loses nothing when it converts to int.
    const QSizeF drawn(
        std::max(1.0, std::round(cardSize.width())), std::max(1.0, std::round(cardSize.height())));
    const Extents here = extentsOf(elevation, radius, drawn);
    if (clampElevation(elevation) == 0 || !here.any)
        return std::nullopt;
    ShadowPatch patch;
    patch.stretches = false;
    patch.drawnFor = drawn;
    patch.marginLeft = up(here.left);
    patch.marginTop = up(here.top);
    patch.marginRight = up(here.right);
    patch.marginBottom = up(here.bottom);
    const QSize image = patch.imageSize();
    // The two borders cover the whole width, so no middle is left: 65 pixels split into 32 and 33.
    // The height is split the same way.
    patch.borderLeft = image.width() / 2;
    patch.borderRight = image.width() - patch.borderLeft;
    patch.borderTop = image.height() / 2;
    patch.borderBottom = image.height() - patch.borderTop;
    return patch;
}

double shadowAlphaAt(
    int elevation, double radius, double colorAlpha, QSizeF cardSize, QPointF point)
{
    double clear = 1.0;
    const auto layers = layersFor(elevation, radius, cardSize);
    for (size_t k = 0; k < layers.size(); ++k) {
        // Multiplies what each layer lets through, so overlapping layers never add up to more than
        // opaque. Layers of 0.2 and 0.1 give 1 - 0.8 * 0.9 = 0.28.
        if (layers[k])
            clear *= 1.0 - colorAlpha * kStrengths[k] * layerCoverage(*layers[k], point);
    }
    return 1.0 - clear;
}

QImage drawShadowPatch(int elevation, double radius, const QColor &color, const ShadowPatch &patch)
{
    const QSize size = patch.imageSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Every layer has the same colour, so laid over each other they make that colour at
    // the combined opacity.
    const double r = color.redF(), g = color.greenF(), b = color.blueF();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Samples the pixel's centre in card coordinates: with a left margin of 17, column 0
            // lies at -16.5.
            const QPointF p(x - patch.marginLeft + 0.5, y - patch.marginTop + 0.5);
            const double alpha
                = shadowAlphaAt(elevation, radius, color.alphaF(), patch.drawnFor, p);
            // The premultiplied format needs the colour channels already scaled by alpha.
            line[x] = qRgba(int(std::lround(r * alpha * 255)), int(std::lround(g * alpha * 255)),
                int(std::lround(b * alpha * 255)), int(std::lround(alpha * 255)));
        }
    }
    return image;
}

QString shadowPatchId(int elevation, double radius, const QColor &color, QSizeF cardSize)
{
    const auto patch = shadowPatchFor(elevation, radius, cardSize);
    // Stretchable patches are written as 0x0, so cards of different sizes share one id; only a
    // patch drawn for its size carries that size. Elevation 1, radius 12 and opaque black on a
    // 100x50 card give "1/12/ff000000/0x0".
    const QSize drawn = patch && !patch->stretches ? patch->drawnFor.toSize() : QSize(0, 0);
    return QStringLiteral("%1/%2/%3/%4x%5")
        .arg(clampElevation(elevation))
        .arg(radius)
        .arg(color.rgba(), 8, 16, QLatin1Char('0'))
        .arg(drawn.width())
        .arg(drawn.height());
}

std::optional<ShadowRequest> parseShadowPatchId(const QString &id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 4)
        return std::nullopt;
    const QStringList size = parts[3].split(QLatin1Char('x'));
    // One flag per parsed number and a last one for the ranges; a single false rejects the id.
    bool ok[6] = {};
    ShadowRequest request;
    request.elevation = parts[0].toInt(&ok[0]);
    request.radius = parts[1].toDouble(&ok[1]);
    request.color = QColor::fromRgba(parts[2].toUInt(&ok[2], 16));
    if (size.size() != 2)
        return std::nullopt;
    request.cardSize = QSizeF(size[0].toInt(&ok[3]), size[1].toInt(&ok[4]));
    // A size of 0 must pass, since it marks a stretchable patch. The elevation is not checked here
    // because layersFor clamps it. A radius that is not a number fails the comparisons.
    ok[5] = request.radius >= 0 && request.radius < 1000 && request.cardSize.width() >= 0
        && request.cardSize.height() >= 0 && request.cardSize.width() < 10000
        && request.cardSize.height() < 10000;
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
        return std::nullopt;
    return request;
}

} // namespace parcelo
