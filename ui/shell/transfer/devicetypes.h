#pragma once

#include "core/records/devicetype.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// The icon of each device kind (a code point of the Material Icons font): what device
// cards, rows, dialogs and the pairing page show for a device of that kind.
int deviceTypeGlyph(DeviceType type);

// Device kinds for QML, by DeviceType index: DeviceTypes.glyphs[type] and, in the current
// language, DeviceTypes.labels[type] ("Android", "iOS", "Mac", ...).
class DeviceTypes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList labels READ labels NOTIFY labelsChanged)
    Q_PROPERTY(QList<int> glyphs READ glyphs CONSTANT)

public:
    explicit DeviceTypes(UiContext &ui);
    static DeviceTypes *create(QQmlEngine *qml, QJSEngine *);

    QStringList labels() const;
    QList<int> glyphs() const;

Q_SIGNALS:
    void labelsChanged();

private:
    UiContext &m_ui;
};

} // namespace parcelo
