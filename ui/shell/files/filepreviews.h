#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// What file cards ask for in QML: preview addresses (the engine's preview provider is
// installed with this facade), decode widths, extension labels and the app icon asset.
class FilePreviews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FilePreviews(UiContext &ui);
    static FilePreviews *create(QQmlEngine *qml, QJSEngine *);

    // The preview of an image file decoded width pixels wide (version: any value or none).
    Q_INVOKABLE QUrl source(const QString &path, int width, const QVariant &version = {}) const;
    // ceil(max(size, minimum) × pixel ratio).
    Q_INVOKABLE int decodeWidth(double logicalSize, double devicePixelRatio) const;
    // The extension label of a name or path, fileLabel for none or an unusual one.
    Q_INVOKABLE QString extensionLabel(const QString &nameOrPath, const QString &fileLabel) const;
    // The application icon for a 256 px box at this pixel ratio, as a resource URL.
    Q_INVOKABLE QUrl appIcon(double devicePixelRatio) const;
};

} // namespace parcelo
