#pragma once

#include "core/records/device.h"
#include "core/records/orderedmap.h"

#include <QSet>
#include <QString>

namespace parcelo {

// Discovery's view of the network. Copy and assign runningIps, devices and scanningNow;
// discoverable stays true (nothing turns it off).
struct NearbyDevicesState
{
    QSet<QString> runningIps; // local addresses whose scan is running
    OrderedMap<QString, Device> devices; // reachable peers by address
    bool scanningNow = false; // a smart scan is running
    bool discoverable = true;

    bool operator==(const NearbyDevicesState &) const = default;
};

QString toString(const NearbyDevicesState &state);

} // namespace parcelo
