#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace parcelo {

// The soft shadow of a raised card as one small picture, drawn once and stretched by the
// toolkit as a nine-patch: Material's three layered box shadows (key, penumbra, ambient)
// for an elevation, rounded like the card. Drawing three blurred layers per card every
// frame costs a software renderer more than all the rest of a row; a stretched texture
// costs what an icon does and shares its draw call with the other pictures.
//
// Addressed as image://parcelo-shadow/<elevation>/<radius>/<argb>/<width>x<height>, where
// the size is 0x0 for a picture that stretches to every card large enough for its corners
// and the card's own size (in whole pixels) for a card too small for that.
inline constexpr const char *kShadowProviderId = "parcelo-shadow";

// Elevations beyond this draw as this one.
inline constexpr int kMaxShadowElevation = 8;

struct ShadowPatch
{
    // How far the picture reaches beyond the card on each side (whole pixels).
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    // The fixed parts of the picture at each side, margins included; what lies between
    // them is flat and is stretched to the card's size.
    int borderLeft = 0;
    int borderTop = 0;
    int borderRight = 0;
    int borderBottom = 0;
    // The card size the picture is drawn for (the card's own size when it is too small to
    // stretch a picture of the corners alone).
    QSizeF drawnFor;
    bool stretches = true;

    QSize imageSize() const;
};

// The picture that draws the shadow of a card of this size, or nothing when the card
// casts none (elevation 0 or an empty card).
std::optional<ShadowPatch> shadowPatchFor(int elevation, double radius, QSizeF cardSize);

// The stretched picture of an elevation and radius (what every card large enough for its
// corners uses), or nothing when no card could stretch one.
std::optional<ShadowPatch> stretchedShadowPatch(int elevation, double radius);

// The picture drawn for exactly this card size (rounded to whole pixels), stretching nothing.
std::optional<ShadowPatch> sizedShadowPatch(int elevation, double radius, QSizeF cardSize);

// The shadow's opacity at a point given relative to the card's top left corner, for a
// colour of this opacity: the three layers, each as the toolkit's rectangular glow shader
// computes it, laid over each other.
double shadowAlphaAt(
    int elevation, double radius, double colorAlpha, QSizeF cardSize, QPointF point);

// The picture itself, premultiplied.
QImage drawShadowPatch(int elevation, double radius, const QColor &color, const ShadowPatch &patch);

// The provider id of a shadow (without the scheme and provider), and back.
QString shadowPatchId(int elevation, double radius, const QColor &color, QSizeF cardSize);
struct ShadowRequest
{
    int elevation = 0;
    double radius = 0;
    QColor color;
    QSizeF cardSize;
};
std::optional<ShadowRequest> parseShadowPatchId(const QString &id);

} // namespace parcelo
