#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/orderedmap.h"

#include <QByteArray>
#include <QString>
#include <functional>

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
    // Parses and decodes an answer (as parseJson and fromJson would) without building the
    // JSON tree of its tokens. Throws JsonDecodeError.
    static PreUploadResponseDto parse(const QByteArray &utf8);
    // The same, handing each token to onToken (after onStart, again for a repeated "files"
    // key, whose tokens replace the earlier ones) instead of keeping a map of them: the
    // answer comes back with files empty.
    static PreUploadResponseDto parse(const QByteArray &utf8, const std::function<void()> &onStart,
        const std::function<void(QString fileId, QString token)> &onToken);
    Json toJson() const;

    static PreUploadResponseDto readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

// The text of the answer written token by token, the same as encodeJson(dto.toJson()) of a
// PreUploadResponseDto with these fields, without the JSON tree of all tokens.
class PreUploadResponseText
{
public:
    explicit PreUploadResponseText(const QString &sessionId);
    void addFile(const QString &fileId, const QString &token);
    QByteArray finish() &&;

private:
    QByteArray m_text;
    bool m_firstFile = true;
};

QString toString(const PreUploadResponseDto &dto);

} // namespace parcelo
