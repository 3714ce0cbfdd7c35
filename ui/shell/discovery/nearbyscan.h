#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class StateChangeSignal;
class UiContext;

// Device discovery as the screens drive it: whether a scan runs now, and starting one.
class NearbyScan : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool scanning READ isScanning NOTIFY scanningChanged)

public:
    explicit NearbyScan(UiContext &ui);
    static NearbyScan *create(QQmlEngine *qml, QJSEngine *);

    bool isScanning() const;
    // Starts a search for nearby devices without waiting for it; does nothing while one
    // runs (the discovery service's rule).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void scanningChanged();

private:
    UiContext &m_ui;
    bool m_scanning = false;
};

} // namespace parcelo
