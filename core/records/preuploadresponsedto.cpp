/*
 * Decodes and encodes the pre-upload answer, either through a whole JSON tree or token by token.
 * The callback form of parse does the streaming, and the shorter form builds on it by collecting
 * the tokens in a map. The text writer is constructed with the session id, fed the tokens and then
 * finished, each step appending to the same buffer.
 */
#include "core/records/preuploadresponsedto.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

PreUploadResponseDto PreUploadResponseDto::fromJson(const Json &json)
{
    return decodeRecord<PreUploadResponseDto>(json);
}

PreUploadResponseDto PreUploadResponseDto::parse(const QByteArray &utf8)
{
    OrderedMap<QString, QString> files;
    // The start callback drops what an earlier "files" object delivered, so the map ends up with
    // the last object's tokens. The dto itself comes back without files until the map is moved in.
    PreUploadResponseDto dto = parse(
        utf8, [&] { files = {}; },
        [&](QString fileId, QString token) { files.insert(fileId, std::move(token)); });
    dto.files = std::move(files);
    return dto;
}

// Tokens reach onToken while the text is still being parsed, so an error further on comes after
// earlier tokens were handed over. A caller must be ready to discard them when this throws.
PreUploadResponseDto PreUploadResponseDto::parse(const QByteArray &utf8,
    const std::function<void()> &onStart,
    const std::function<void(QString fileId, QString token)> &onToken)
{
    const JsonPath filesPath = JsonPath {QLatin1String(kRecordName)}.child(QStringLiteral("files"));
    const JsonStreamedMember streamed {"files", onStart, [&](std::string &key, Json &value) {
                                           // As the map's own decoding does, entry by entry.
                                           QString k = fromUtf8String(key);
                                           QString token
                                               = decodeElement<QString>(value, filesPath.child(k));
                                           // The id is moved only now, because the path used for
                                           // decoding the token was built from it.
                                           onToken(std::move(k), std::move(token));
                                       }};
    // Decoded: "files" held an object, and every object there was streamed.
    return decodeRecord<PreUploadResponseDto>(
        parseJsonStreaming(utf8, QLatin1String(kRecordName), &streamed));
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

PreUploadResponseText::PreUploadResponseText(const QString &sessionId)
{
    m_text = QByteArrayLiteral("{\"sessionId\":");
    m_text += encodeJson(JsonCodec<QString>::encode(sessionId));
    m_text += ",\"files\":{";
}

void PreUploadResponseText::addFile(const QString &fileId, const QString &token)
{
    // Separates from the entry before, if there is one: two calls give "a":"t1","b":"t2" with no
    // trailing comma.
    if (!m_firstFile)
        m_text += ',';
    m_firstFile = false;
    m_text += encodeJson(JsonCodec<QString>::encode(fileId));
    m_text += ':';
    m_text += encodeJson(JsonCodec<QString>::encode(token));
}

QByteArray PreUploadResponseText::finish() &&
{
    // The first brace closes files and the second the answer, so a session s1 without tokens gives
    // {"sessionId":"s1","files":{}}.
    m_text += "}}";
    return std::move(m_text);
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
