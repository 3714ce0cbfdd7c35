#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/devicetype.h"

#include <QString>
#include <optional>

namespace parcelo {

// A device's self-description: answer of /info, body and answer of /hello, and part of
// every pair request and answer.
struct RegisterDto
{
    static constexpr const char *kRecordName = "RegisterDto";

    QString alias;
    std::optional<QString> deviceModel;
    std::optional<DeviceType> deviceType; // an unknown name decodes to unknown
    QString fingerprint; // SHA-1 of the certificate, 40 lower-case hex digits
    std::optional<int> port;
    QString version; // we always send "F10"; only /hello and /pair check the "F" prefix

    bool operator==(const RegisterDto &) const = default;

    // Throws JsonDecodeError.
    static RegisterDto fromJson(const Json &json);
    Json toJson() const;

    static RegisterDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

QString toString(const RegisterDto &dto);

} // namespace parcelo
