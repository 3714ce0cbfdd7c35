#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/filedto.h"
#include "core/records/orderedmap.h"

#include <QString>
#include <optional>

namespace parcelo {

// Body of POST /pre-upload. Always sent with all four keys, unset ones as null.
struct PreUploadRequestDto
{
    static constexpr const char *kRecordName = "PreUploadRequestDto";

    QString pairId; // the id the receiver gave the pair
    OrderedMap<QString, FileDto> files; // file id -> file, in selection order
    // Travels under the key "passswordHash" (three s), which peers expect: SHA-1 hex of
    // the password or PIN the sender's user typed.
    std::optional<QString> passwordHash;
    std::optional<bool> overwriteFiles;

    bool operator==(const PreUploadRequestDto &) const = default;

    // Throws JsonDecodeError.
    static PreUploadRequestDto fromJson(const Json &json);
    Json toJson() const;

    static PreUploadRequestDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

inline constexpr const char *kPasswordHashKey = "passswordHash";

// The password hash is never shown.
QString toString(const PreUploadRequestDto &dto);

} // namespace parcelo
