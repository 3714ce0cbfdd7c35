/*
 * Computes the tab's view from plain values, without services or signals. Each nearby device goes
 * into exactly one of two lists, visible or hidden, and both are then ordered by the favorites.
 * PairedLookup serves the filter and the sorting, and the controller and device models use it too.
 */
#include "ui/screens/send/sendviewstate.h"

#include "core/records/enumnames.h"

#include <algorithm>

namespace parcelo {

SendSettings SendSettings::of(const SettingsState &settings)
{
    // The values are positional and must follow the order SendSettings expects.
    return {settings.filePreviews, settings.uploadGridView, settings.hideUnpaired,
        settings.hideDeviceTypes};
}

PairedLookup::PairedLookup(QList<FavoriteDevice> list)
    : favorites(std::move(list))
{
    // Reads the member, since list has already been moved from.
    positionByFingerprint.reserve(favorites.size());
    for (qsizetype i = 0; i < favorites.size(); ++i)
        positionByFingerprint.insert(favorites[i].fingerprint, i);
}

// The pointer leads into the lookup's own list and must not outlive the lookup.
const FavoriteDevice *PairedLookup::find(const QString &fingerprint) const
{
    const auto at = positionByFingerprint.constFind(fingerprint);
    return at == positionByFingerprint.cend() ? nullptr : &favorites[*at];
}

// The position among the favorites is the sort key; all unpaired devices share one key.
int PairedLookup::order(const Device &device) const
{
    const auto at = positionByFingerprint.constFind(device.fingerprint);
    return at == positionByFingerprint.cend() ? kUnpairedDeviceOrder : int(*at);
}

QList<DeviceType> hiddenDeviceTypesOf(qint64 mask)
{
    QList<DeviceType> types;
    for (int i = 0; i < int(EnumNames<DeviceType>::names.size()); ++i) {
        // Bit i stands for type i: mask 5 gives types 0 and 2. Bits beyond the known types are
        // ignored.
        if (mask & (qint64(1) << i))
            types.append(DeviceType(i));
    }
    return types;
}

// The order of the tests matters: a hidden type hides paired devices too, and for a favorite its
// own hideDevice flag decides, whatever hideUnpaired says.
bool isDeviceVisibleOnSendTab(const Device &device, const PairedLookup &paired,
    const QList<DeviceType> &hiddenTypes, bool hideUnpaired)
{
    if (hiddenTypes.contains(device.deviceType))
        return false;
    if (const FavoriteDevice *favorite = paired.find(device.fingerprint))
        return !favorite->hideDevice;
    return !hideUnpaired;
}

SendViewState deriveSendViewState(const QList<CrossFile> &files, const NearbyDevicesState &nearby,
    const QList<FavoriteDevice> &favorites, const SendSettings &settings)
{
    SendViewState view;
    view.files = files;
    view.favorites = favorites;
    view.scanningNow = nearby.scanningNow;
    view.filePreviews = settings.filePreviews;
    view.uploadGridView = settings.uploadGridView;
    view.hiddenDeviceTypes = hiddenDeviceTypesOf(settings.hideDeviceTypes);

    const PairedLookup paired(favorites);
    for (const auto &[ip, device] : nearby.devices) {
        if (isDeviceVisibleOnSendTab(device, paired, view.hiddenDeviceTypes, settings.hideUnpaired))
            view.visibleDevices.append(device);
        else
            view.hiddenDevices.append(device);
    }
    const auto byOrder
        = [&paired](const Device &a, const Device &b) { return paired.order(a) < paired.order(b); };
    // Favorites found as B, A are listed as A, B if stored that way. The sort is stable, so
    // unpaired devices, whose keys are equal, keep the order of nearby.devices and do not jump
    // about between derivations.
    std::stable_sort(view.visibleDevices.begin(), view.visibleDevices.end(), byOrder);
    std::stable_sort(view.hiddenDevices.begin(), view.hiddenDevices.end(), byOrder);
    return view;
}

} // namespace parcelo
