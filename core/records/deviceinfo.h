#pragma once

#include "core/records/devicetype.h"

#include <QString>
#include <optional>

namespace parcelo {

// This device's kind and model ("macOS" on the desktop build).
struct DeviceInfo
{
    DeviceType deviceType = DeviceType::unknown;
    std::optional<QString> deviceModel;

    bool operator==(const DeviceInfo &) const = default;
};

QString toString(const DeviceInfo &info);

} // namespace parcelo
