#include "core/records/preuploadrequestdto.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

PreUploadRequestDto PreUploadRequestDto::fromJson(const Json &json)
{
    return decodeRecord<PreUploadRequestDto>(json);
}

Json PreUploadRequestDto::toJson() const
{
    return encodeRecord(*this);
}

PreUploadRequestDto PreUploadRequestDto::readJson(const Json &object, const JsonPath &path)
{
    const JsonObjectReader in(object, path);
    return PreUploadRequestDto {
        .pairId = in.required<QString>("pairId"),
        .files = in.required<OrderedMap<QString, FileDto>>("files"),
        .passwordHash = in.nullable<QString>(kPasswordHashKey),
        .overwriteFiles = in.nullable<bool>("overwriteFiles"),
    };
}

Json PreUploadRequestDto::writeJson() const
{
    return JsonObjectWriter()
        .put("pairId", pairId)
        .put("files", files)
        .put(kPasswordHashKey, passwordHash)
        .put("overwriteFiles", overwriteFiles)
        .done();
}

QString toString(const PreUploadRequestDto &dto)
{
    return RecordText(QLatin1String(PreUploadRequestDto::kRecordName))
        .field(u"pairId", dto.pairId)
        .field(u"files", dto.files)
        .raw(u"passswordHash",
            dto.passwordHash ? QString::fromLatin1(kHiddenSecretText) : QStringLiteral("null"))
        .field(u"overwriteFiles", dto.overwriteFiles)
        .done();
}

} // namespace parcelo
