/*
 * Converts a NotifyDto to and from JSON and renders it as text. The field list is repeated in
 * readJson, writeJson and toString, so a new field has to be added to all three.
 */
#include "core/records/notifydto.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

NotifyDto NotifyDto::fromJson(const Json &json)
{
    return decodeRecord<NotifyDto>(json);
}

Json NotifyDto::toJson() const
{
    return encodeRecord(*this);
}

NotifyDto NotifyDto::readJson(const Json &object, const JsonPath &path)
{
    const JsonObjectReader in(object, path);
    // pairId and code are required, while text is nullable and stays an empty optional when null.
    return NotifyDto {
        .pairId = in.required<QString>("pairId"),
        .code = in.required<qint64>("code"),
        .text = in.nullable<QString>("text"),
    };
}

Json NotifyDto::writeJson() const
{
    return JsonObjectWriter().put("pairId", pairId).put("code", code).put("text", text).done();
}

QString toString(const NotifyDto &dto)
{
    return RecordText(QLatin1String(NotifyDto::kRecordName))
        .field(u"pairId", dto.pairId)
        .field(u"code", dto.code)
        .field(u"text", dto.text)
        .done();
}

} // namespace parcelo
