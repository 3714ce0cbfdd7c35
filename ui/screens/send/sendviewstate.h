#pragma once

#include "core/records/crossfile.h"
#include "core/records/device.h"
#include "core/records/favoritedevice.h"
#include "core/records/nearbydevicesstate.h"
#include "core/records/settingsstate.h"

#include <QHash>
#include <QList>

namespace parcelo {

// The sort key of an unpaired device: after every paired one.
inline constexpr int kUnpairedDeviceOrder = 1 << 20;

// The four settings the Send tab reads; a change of any other setting leaves its view as
// it is.
struct SendSettings
{
    bool filePreviews = true;
    bool uploadGridView = true;
    bool hideUnpaired = false;
    qint64 hideDeviceTypes = 0;

    static SendSettings of(const SettingsState &settings);
    bool operator==(const SendSettings &) const = default;
};

// The paired devices looked up by fingerprint: the entry and its position (for two entries
// with one fingerprint, the later one).
struct PairedLookup
{
    QHash<QString, qsizetype> positionByFingerprint;
    QList<FavoriteDevice> favorites;

    explicit PairedLookup(QList<FavoriteDevice> list);
    const FavoriteDevice *find(const QString &fingerprint) const;
    int order(const Device &device) const; // its position, or kUnpairedDeviceOrder
};

// The device kinds whose bit is set in the mask, in DeviceType order.
QList<DeviceType> hiddenDeviceTypesOf(qint64 mask);

bool isDeviceVisibleOnSendTab(const Device &device, const PairedLookup &paired,
    const QList<DeviceType> &hiddenTypes, bool hideUnpaired);

// Everything the Send tab shows, derived from the selection, the nearby devices, the paired
// devices and four settings; made anew on each change of one of them.
struct SendViewState
{
    QList<CrossFile> files;
    QList<Device> visibleDevices; // paired first in the user's order, then the others
    QList<Device> hiddenDevices; // by kind, by the per-device choice, by hideUnpaired
    QList<FavoriteDevice> favorites;
    bool scanningNow = false;
    bool filePreviews = true;
    bool uploadGridView = true;
    QList<DeviceType> hiddenDeviceTypes;

    bool operator==(const SendViewState &) const = default;
};

SendViewState deriveSendViewState(const QList<CrossFile> &files, const NearbyDevicesState &nearby,
    const QList<FavoriteDevice> &favorites, const SendSettings &settings);

} // namespace parcelo
