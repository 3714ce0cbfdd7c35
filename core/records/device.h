#pragma once

#include "core/records/devicetype.h"

#include <QString>
#include <optional>

namespace parcelo {

struct FavoriteDevice;
struct RegisterDto;

// A reachable peer, in memory only. Compared field by field: the nearby-devices
// registry relies on it to tell whether a peer changed.
struct Device
{
    static constexpr const char *kRecordName = "Device";

    QString ip; // where the peer was reached, dotted IPv4
    int port = 0;
    QString fingerprint;
    QString alias;
    std::optional<QString> deviceModel;
    DeviceType deviceType = DeviceType::unknown;

    bool operator==(const Device &) const = default;

    // A peer's answer seen at ip: its port when within 1..65535, else the probed port;
    // no device type in the answer means unknown.
    static Device fromRegisterDto(const RegisterDto &dto, const QString &ip, int probedPort);
    // A paired device at ip, shown under the name the user gave it when there is one.
    static Device fromFavorite(const FavoriteDevice &favorite, const QString &ip);
};

QString toString(const Device &device);
size_t qHash(const Device &device, size_t seed = 0);

} // namespace parcelo
