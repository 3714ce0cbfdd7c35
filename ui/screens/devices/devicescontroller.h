#pragma once

#include "core/records/device.h"
#include "core/records/favoritedevice.h"
#include "ui/screens/devices/devicerowsmodel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// The Devices tab and the nearby devices dialog: this device's name, the paired devices in
// the user's order and the unpaired devices that discovery found. It keeps nothing of its
// own: every list is the services' current state, every change goes through their actions.
class DevicesController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Devices)
    QML_SINGLETON
    Q_PROPERTY(QString ownAlias READ ownAlias NOTIFY ownDeviceChanged)
    Q_PROPERTY(parcelo::DeviceRowsModel *paired READ paired CONSTANT)
    Q_PROPERTY(parcelo::DeviceRowsModel *unpaired READ unpaired CONSTANT)
    Q_PROPERTY(bool scanning READ isScanning NOTIFY scanningChanged)

public:
    explicit DevicesController(UiContext &ui);
    static DevicesController *create(QQmlEngine *qml, QJSEngine *);

    QString ownAlias() const;
    DeviceRowsModel *paired() { return &m_paired; }
    DeviceRowsModel *unpaired() { return &m_unpaired; }
    bool isScanning() const;

    // How the page places its list at this window width and page width (see
    // devicesListLayout): {wide, cardStyle, left, right, top, bottom}.
    Q_INVOKABLE QVariantMap listLayout(
        qreal windowWidth, qreal pageWidth, bool asTab, bool rightToLeft) const;

    // Whether the pairing request page uses its small sizes at this page height.
    Q_INVOKABLE bool pairingPageCompact(qreal pageHeight) const;

    // The card's edit button: asks for a new name and restarts the server under it.
    Q_INVOKABLE void editOwnName();
    // A tap on a paired row: the paired device dialog, and its answer stored.
    Q_INVOKABLE void editPaired(int row);
    // The row's delete button: removes the pairing after a confirmation, only while `page`
    // is still shown.
    Q_INVOKABLE void removePaired(QQuickItem *page, int row);
    // A dropped (or keyboard-moved) row, with both final positions.
    Q_INVOKABLE void reorder(int from, int to);

    // The nearby dialog: one smart scan when it opens; a tap on a row.
    Q_INVOKABLE void scanOnOpen();
    Q_INVOKABLE void pairWithNearby(int row);

    QCoro::Task<> runEditOwnName();
    QCoro::Task<> runEditPaired(FavoriteDevice device);
    QCoro::Task<> runRemovePaired(QPointer<QQuickItem> page, FavoriteDevice device);

Q_SIGNALS:
    void ownDeviceChanged();
    void scanningChanged();

private:
    QList<FavoriteDevice> favorites() const;
    void refreshPaired();
    void refreshUnpaired();

    UiContext &m_ui;
    DeviceRowsModel m_paired;
    DeviceRowsModel m_unpaired;
    QList<Device> m_unpairedDevices;
    bool m_scanning = false;
};

} // namespace parcelo
