#pragma once

#include "core/records/device.h"
#include "core/records/devicetype.h"
#include "core/records/favoritedevice.h"
#include "core/records/nearbydevicesstate.h"
#include "ui/shell/layout/pageinsets.h"
#include "ui/shell/transfer/devicetypes.h"

#include <QList>
#include <QString>
#include <optional>

namespace parcelo {

// The name this device shows for a paired device: the user's own name for it, else the
// name the device announced.
QString displayNameOf(const FavoriteDevice &device);

// The devices that discovery found and that are not paired, in the registry's order. A
// fingerprint counts as paired only when it is exactly one of a paired device.
QList<Device> unpairedDevices(
    const NearbyDevicesState &nearby, const QList<FavoriteDevice> &paired);

// Where "IP[:port]" points: the text before the first ':' as the address, the part after
// it as the port when it reads as a whole number, else the configured port. Nothing for
// an empty text. Neither part is checked further: a bad one simply fails to connect.
struct LookupAddress
{
    QString ip;
    int port = 0;
    bool operator==(const LookupAddress &) const = default;
};
std::optional<LookupAddress> parseLookupAddress(const QString &text, int configuredPort);

// A certificate fingerprint in groups of four characters, for reading it aloud or
// comparing it with the other screen.
QString groupedFingerprint(const QString &fingerprint);

// The pairing request page uses its small sizes when the page, less its 56 px bar, is
// lower than 550 px.
bool isPairingPageCompact(double pageHeight);

// How the Devices page places its list.
struct DevicesListLayout
{
    bool wide = false; // window 700 px wide or more
    bool cardStyle = false; // rounded rows inside padding, else plain rows edge to edge
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    bool operator==(const DevicesListLayout &) const = default;
};
DevicesListLayout devicesListLayout(double windowWidth, const PageInsets &insets);

} // namespace parcelo
