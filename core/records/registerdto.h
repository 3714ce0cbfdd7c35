#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/deviceinfo.h"
#include "core/records/devicetype.h"

#include <QString>
#include <optional>

namespace parcelo {

// The protocol version this device speaks: first in its self-description, its UDP
// announcements and its DNS-SD record. Peers accept any version of the "F" family.
inline constexpr char16_t kProtocolVersion[] = u"F10";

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
    QString version; // we send kProtocolVersion; only /hello and /pair check the "F" prefix

    bool operator==(const RegisterDto &) const = default;

    // Throws JsonDecodeError.
    static RegisterDto fromJson(const Json &json);
    Json toJson() const;

    static RegisterDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

QString toString(const RegisterDto &dto);

// This device's own self-description, as the info, hello and pair routes answer it and the
// hello and pair requests send it: the alias and port of the running server (or the
// settings while none runs), the certificate fingerprint, the kind and model of this
// device, and kProtocolVersion.
RegisterDto ownRegisterDto(
    const QString &alias, int port, const QString &fingerprint, const DeviceInfo &device);

} // namespace parcelo
