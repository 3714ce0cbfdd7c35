/*
 * Renders a NearbyDevicesState as text through RecordText, including the whole set of running
 * addresses and the whole device map.
 */
#include "core/records/nearbydevicesstate.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const NearbyDevicesState &s)
{
    return RecordText(QStringLiteral("NearbyDevicesState"))
        .field(u"runningIps", s.runningIps)
        .field(u"devices", s.devices)
        .field(u"scanningNow", s.scanningNow)
        .field(u"discoverable", s.discoverable)
        .done();
}

} // namespace parcelo
