#pragma once

#include "core/records/deviceinfo.h"
#include "core/records/devicetype.h"

#include <QCoro/QCoroTask>

namespace parcelo {

// The kind this build reports for itself to peers and on its own device card.
inline constexpr DeviceType kOwnDeviceType = DeviceType::linux;

// This device's raw information: its kind and the operating system's name as the model
// ("Debian GNU/Linux 12 (bookworm)"); no model when the system names none.
QCoro::Task<DeviceInfo> readDeviceInfo();

} // namespace parcelo
