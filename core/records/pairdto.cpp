/*
 * Converts the pair body between its struct and JSON and renders it as text. fromJson and toJson
 * hand over to the shared record helpers, while readJson and writeJson name the two keys, both of
 * them required on reading.
 */
#include "core/records/pairdto.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

PairDto PairDto::fromJson(const Json &json)
{
    return decodeRecord<PairDto>(json);
}

Json PairDto::toJson() const
{
    return encodeRecord(*this);
}

PairDto PairDto::readJson(const Json &object, const JsonPath &path)
{
    const JsonObjectReader in(object, path);
    return PairDto {
        .info = in.required<RegisterDto>("info"),
        .pairId = in.required<QString>("pairId"),
    };
}

Json PairDto::writeJson() const
{
    return JsonObjectWriter().put("info", info).put("pairId", pairId).done();
}

QString toString(const PairDto &dto)
{
    return RecordText(QLatin1String(PairDto::kRecordName))
        .field(u"info", dto.info)
        .field(u"pairId", dto.pairId)
        .done();
}

} // namespace parcelo
