#pragma once

#include "core/records/enumnames.h"

// Some tool chains (moc among them) predefine the old "linux" macro, which would
// swallow the enumerator below.
#ifdef linux
#undef linux
#endif

namespace parcelo {

// The kind of a device. The index order is fixed: bit i of the hidden-device-types mask
// and the catalogue's list of device-type names both follow it.
enum class DeviceType {
    android = 0,
    ios = 1,
    mac = 2,
    windows = 3,
    linux = 4,
    unknown = 5,
    thisDevice = 6, // given to no peer; labels received files without a known sender
};

template <> struct EnumNames<DeviceType>
{
    static constexpr const char *typeName = "DeviceType";
    static constexpr std::array<const char *, 7> names {
        "android", "ios", "mac", "windows", "linux", "unknown", "thisDevice"};
    static constexpr DeviceType fallback = DeviceType::unknown;
};

// Phones and tablets, which get the smaller transfer profile.
constexpr bool isPhone(DeviceType type)
{
    return type == DeviceType::android || type == DeviceType::ios;
}

} // namespace parcelo
