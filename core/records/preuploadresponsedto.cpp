#include "core/records/preuploadresponsedto.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

PreUploadResponseDto PreUploadResponseDto::fromJson(const Json &json)
{
    return decodeRecord<PreUploadResponseDto>(json);
}

Json PreUploadResponseDto::toJson() const
{
    return encodeRecord(*this);
}

PreUploadResponseDto PreUploadResponseDto::readJson(const Json &object, const JsonPath &path)
{
    const JsonObjectReader in(object, path);
    return PreUploadResponseDto {
        .sessionId = in.required<QString>("sessionId"),
        .files = in.required<OrderedMap<QString, QString>>("files"),
    };
}

Json PreUploadResponseDto::writeJson() const
{
    return JsonObjectWriter().put("sessionId", sessionId).put("files", files).done();
}

QString toString(const PreUploadResponseDto &dto)
{
    // Tokens let anyone upload into the session: the text form, which ends up in logs,
    // names the files but never shows them.
    OrderedMap<QString, QString> masked;
    for (const auto &[fileId, token] : dto.files)
        masked.insert(fileId, QString::fromLatin1(kHiddenSecretText));
    return RecordText(QLatin1String(PreUploadResponseDto::kRecordName))
        .field(u"sessionId", dto.sessionId)
        .field(u"files", masked)
        .done();
}

} // namespace parcelo
