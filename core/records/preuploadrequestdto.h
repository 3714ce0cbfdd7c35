#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/filedto.h"
#include "core/records/orderedmap.h"

#include <QByteArray>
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
    // Parses and decodes a body (as parseJson and fromJson would) without building the JSON
    // tree of its files: each file is decoded as soon as its object is read. Throws
    // JsonDecodeError.
    static PreUploadRequestDto parse(const QByteArray &utf8);
    Json toJson() const;

    static PreUploadRequestDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

inline constexpr const char *kPasswordHashKey = "passswordHash";

// The text of a pre-upload body written file by file, the same as encodeJson(dto.toJson())
// of a PreUploadRequestDto with these fields: a sender need not copy its session's files
// into a dto, nor build the JSON tree of all of them, to send them.
class PreUploadRequestText
{
public:
    explicit PreUploadRequestText(const QString &pairId);
    void addFile(const QString &key, const FileDto &file);
    QByteArray finish(
        const std::optional<QString> &passwordHash, std::optional<bool> overwriteFiles) &&;

private:
    QByteArray m_text;
    bool m_firstFile = true;
};

// The password hash is never shown.
QString toString(const PreUploadRequestDto &dto);

} // namespace parcelo
