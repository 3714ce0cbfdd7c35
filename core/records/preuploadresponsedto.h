#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/orderedmap.h"

#include <QString>

namespace parcelo {

// The 200 answer of POST /pre-upload: the receiver's session id and one one-time upload
// token per accepted file id. A file without a token is not sent.
struct PreUploadResponseDto
{
    static constexpr const char *kRecordName = "PreUploadResponseDto";

    QString sessionId;
    OrderedMap<QString, QString> files; // file id -> token

    bool operator==(const PreUploadResponseDto &) const = default;

    static PreUploadResponseDto fromJson(const Json &json);
    Json toJson() const;

    static PreUploadResponseDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

QString toString(const PreUploadResponseDto &dto);

} // namespace parcelo
