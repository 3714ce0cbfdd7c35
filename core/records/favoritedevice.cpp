/*
 * Converts a paired device to and from its stored JSON object, and to text. fromJson() and
 * toJson() hand over to the generic record helpers, while readJson() and writeJson() hold the
 * mapping between fields and keys. The two mappings must name the same keys, or a stored value is
 * not found again when it is read.
 */
#include "core/records/favoritedevice.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

FavoriteDevice FavoriteDevice::fromJson(const Json &json)
{
    return decodeRecord<FavoriteDevice>(json);
}

Json FavoriteDevice::toJson() const
{
    return encodeRecord(*this);
}

FavoriteDevice FavoriteDevice::readJson(const Json &object, const JsonPath &path)
{
    const JsonObjectReader in(object, path);
    // The defaults passed for the three flags equal the member initializers in the struct (true,
    // true, false). Change them together, or a decoded entry and a newly made one would start with
    // different permissions.
    return FavoriteDevice {
        .id = in.required<QString>("id"),
        .fingerprint = in.required<QString>("fingerprint"),
        .ip = in.required<QString>("ip"),
        .port = in.required<int>("port"),
        .alias = in.required<QString>("alias"),
        .deviceType = in.required<DeviceType>("deviceType"),
        .deviceModel = in.nullable<QString>("deviceModel"),
        .pairId = in.nullable<QString>("pairId"),
        .allowUpload = in.withDefault<bool>("allowUpload", true),
        .allowOverwrite = in.withDefault<bool>("allowOverwrite", true),
        .hideDevice = in.withDefault<bool>("hideDevice", false),
        .editedAlias = in.nullable<QString>("editedAlias"),
    };
}

Json FavoriteDevice::writeJson() const
{
    // The optional fields go through the same put() as the required ones, unlike in FileDto, which
    // uses putIfSet() for them.
    return JsonObjectWriter()
        .put("id", id)
        .put("fingerprint", fingerprint)
        .put("ip", ip)
        .put("port", port)
        .put("alias", alias)
        .put("deviceType", deviceType)
        .put("deviceModel", deviceModel)
        .put("pairId", pairId)
        .put("allowUpload", allowUpload)
        .put("allowOverwrite", allowOverwrite)
        .put("hideDevice", hideDevice)
        .put("editedAlias", editedAlias)
        .done();
}

QString toString(const FavoriteDevice &d)
{
    // Shows alias and editedAlias side by side, so the peer's own name stays visible after a
    // rename.
    return RecordText(QLatin1String(FavoriteDevice::kRecordName))
        .field(u"id", d.id)
        .field(u"fingerprint", d.fingerprint)
        .field(u"ip", d.ip)
        .field(u"port", d.port)
        .field(u"alias", d.alias)
        .field(u"deviceType", d.deviceType)
        .field(u"deviceModel", d.deviceModel)
        .field(u"pairId", d.pairId)
        .field(u"allowUpload", d.allowUpload)
        .field(u"allowOverwrite", d.allowOverwrite)
        .field(u"hideDevice", d.hideDevice)
        .field(u"editedAlias", d.editedAlias)
        .done();
}

} // namespace parcelo
