/*
 * Supplies card shadows to QML in two steps that meet through an image address. Shadows::patch
 * works out the geometry and writes elevation, radius, colour and size into an id; when that
 * address is requested, ShadowImageProvider parses the id and draws the picture from it alone. The
 * margins and borders given to QML fit the picture only while both steps arrive at the same patch.
 */
#include "ui/shell/effects/shadows.h"

#include "ui/shell/effects/shadowpatch.h"

#include <QQmlEngine>
#include <QUrl>
#include <cmath>

namespace parcelo {

ShadowImageProvider::ShadowImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage ShadowImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const auto request = parseShadowPatchId(id);
    if (!request)
        return {};
    // A size of 0x0 in the id is empty and selects the stretching picture; 40x20 is drawn for
    // exactly that card.
    const auto patch = request->cardSize.isEmpty()
        ? stretchedShadowPatch(request->elevation, request->radius)
        : sizedShadowPatch(request->elevation, request->radius, request->cardSize);
    if (!patch)
        return {};
    QImage image = drawShadowPatch(request->elevation, request->radius, request->color, *patch);
    if (size)
        *size = image.size();
    return image;
}

Shadows::Shadows(QQmlEngine *engine)
{
    // The engine owns the provider once added, so a second facade on the same engine keeps the
    // first one's.
    if (engine && !engine->imageProvider(QLatin1String(kShadowProviderId)))
        engine->addImageProvider(QLatin1String(kShadowProviderId), new ShadowImageProvider);
}

Shadows *Shadows::create(QQmlEngine *qml, QJSEngine *)
{
    return new Shadows(qml);
}

QVariantMap Shadows::patch(
    double elevation, double radius, const QColor &color, double width, double height) const
{
    // Halves round away from zero: 2.5 gives 3, while 0.4 gives 0 and so no shadow.
    const int level = int(std::lround(elevation));
    const auto patch = shadowPatchFor(level, radius, QSizeF(width, height));
    if (!patch || color.alpha() == 0)
        return {};
    const QString id = shadowPatchId(level, radius, color, QSizeF(width, height));
    return {
        {QStringLiteral("source"),
            QUrl(QStringLiteral("image://%1/%2").arg(QLatin1String(kShadowProviderId), id))},
        {QStringLiteral("left"), patch->marginLeft},
        {QStringLiteral("top"), patch->marginTop},
        {QStringLiteral("right"), patch->marginRight},
        {QStringLiteral("bottom"), patch->marginBottom},
        {QStringLiteral("borderLeft"), patch->borderLeft},
        {QStringLiteral("borderTop"), patch->borderTop},
        {QStringLiteral("borderRight"), patch->borderRight},
        {QStringLiteral("borderBottom"), patch->borderBottom},
    };
}

} // namespace parcelo
