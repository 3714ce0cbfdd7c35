/*
 * Gives the text form of the device's kind and model, in the order of declaration.
 */
#include "core/records/deviceinfo.h"

#include "core/records/textform.h"

namespace parcelo {

QString toString(const DeviceInfo &info)
{
    return RecordText(QStringLiteral("DeviceInfo"))
        .field(u"deviceType", info.deviceType)
        .field(u"deviceModel", info.deviceModel)
        .done();
}

} // namespace parcelo
