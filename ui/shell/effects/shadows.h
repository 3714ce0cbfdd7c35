#pragma once

#include <QObject>
#include <QQuickImageProvider>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

// Draws the shadow pictures of shadowpatch.h for image://parcelo-shadow/ addresses.
class ShadowImageProvider : public QQuickImageProvider
{
public:
    ShadowImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// What ElevationShadow asks for in QML: the picture of a card's shadow and how to place and
// stretch it. The engine's shadow provider is installed with this facade.
class Shadows : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Shadows(QQmlEngine *engine);
    static Shadows *create(QQmlEngine *qml, QJSEngine *);

    // {source, left, top, right, bottom (how far the picture reaches beyond the card),
    // borderLeft, borderTop, borderRight, borderBottom}; an empty map for no shadow.
    Q_INVOKABLE QVariantMap patch(
        double elevation, double radius, const QColor &color, double width, double height) const;
};

} // namespace parcelo
