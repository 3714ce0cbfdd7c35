/*
 * Describes this device by the build's fixed kind and Qt's product name, leaving out a blank name.
 */
#include "app/readdeviceinfo.h"

#include <QSysInfo>

namespace parcelo {

QCoro::Task<DeviceInfo> readDeviceInfo()
{
    DeviceInfo info;
    info.deviceType = kOwnDeviceType;
    const QString model = QSysInfo::prettyProductName().trimmed();
    if (!model.isEmpty())
        info.deviceModel = model;
    co_return info;
}

} // namespace parcelo
