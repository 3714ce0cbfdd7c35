#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/devicetype.h"

#include <QString>
#include <optional>

namespace parcelo {

// A paired device as stored under the preference "devices" (one JSON object per entry).
// To change one, copy it and assign the changeable fields: ip, port, alias, pairId,
// allowUpload, allowOverwrite, hideDevice, editedAlias (pairId and editedAlias are
// cleared by assigning std::nullopt). id, fingerprint, deviceType and deviceModel are
// fixed for the pairing's lifetime.
struct FavoriteDevice
{
    static constexpr const char *kRecordName = "FavoriteDevice";

    QString id; // our time-based id for the pair; the peer quotes it as pairId
    QString fingerprint; // one entry per fingerprint
    QString ip;
    int port = 0;
    QString alias;
    DeviceType deviceType = DeviceType::unknown;
    std::optional<QString> deviceModel;
    std::optional<QString> pairId; // the peer's id for the pair; we send it as pairId
    bool allowUpload = true;
    bool allowOverwrite = true;
    bool hideDevice = false;
    std::optional<QString> editedAlias; // shown in place of alias when set

    bool operator==(const FavoriteDevice &) const = default;

    static FavoriteDevice fromJson(const Json &json);
    Json toJson() const;

    static FavoriteDevice readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

QString toString(const FavoriteDevice &device);

} // namespace parcelo
