/*
 * Converts a device's self-description to and from JSON, renders it as text, and builds the one
 * this device gives of itself. On reading, alias, fingerprint and version are required, while
 * model, type and port are read as nullable.
 */
#include "core/records/registerdto.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

RegisterDto RegisterDto::fromJson(const Json &json)
{
    return decodeRecord<RegisterDto>(json);
}

Json RegisterDto::toJson() const
{
    return encodeRecord(*this);
}

RegisterDto RegisterDto::readJson(const Json &object, const JsonPath &path)
{
    const JsonObjectReader in(object, path);
    // Designated initialisers have to follow the declaration order of the struct, so a new field
    // goes in the same place in both.
    return RegisterDto {
        .alias = in.required<QString>("alias"),
        .deviceModel = in.nullable<QString>("deviceModel"),
        .deviceType = in.nullable<DeviceType>("deviceType"),
        .fingerprint = in.required<QString>("fingerprint"),
        .port = in.nullable<int>("port"),
        .version = in.required<QString>("version"),
    };
}

Json RegisterDto::writeJson() const
{
    return JsonObjectWriter()
        .put("alias", alias)
        .put("deviceModel", deviceModel)
        .put("deviceType", deviceType)
        .put("fingerprint", fingerprint)
        .put("port", port)
        .put("version", version)
        .done();
}

RegisterDto ownRegisterDto(
    const QString &alias, int port, const QString &fingerprint, const DeviceInfo &device)
{
    // The port is always set here, although the field is optional for descriptions that come from
    // peers. Without a length, fromUtf16 reads up to the terminating zero, which the literal has,
    // and so yields F10.
    return RegisterDto {
        .alias = alias,
        .deviceModel = device.deviceModel,
        .deviceType = device.deviceType,
        .fingerprint = fingerprint,
        .port = port,
        .version = QString::fromUtf16(kProtocolVersion),
    };
}

QString toString(const RegisterDto &dto)
{
    return RecordText(QLatin1String(RegisterDto::kRecordName))
        .field(u"alias", dto.alias)
        .field(u"deviceModel", dto.deviceModel)
        .field(u"deviceType", dto.deviceType)
        .field(u"fingerprint", dto.fingerprint)
        .field(u"port", dto.port)
        .field(u"version", dto.version)
        .done();
}

} // namespace parcelo
