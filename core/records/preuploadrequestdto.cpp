/*
 * Decodes and encodes the pre-upload body in two ways: through a whole JSON tree, or piecewise,
 * with files taken one at a time while parsing and appended one at a time while writing. The
 * piecewise writer must be driven in order: construct it with the pair id, add the files, then
 * finish, since each step appends to the same text buffer.
 */
#include "core/records/preuploadrequestdto.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

PreUploadRequestDto PreUploadRequestDto::fromJson(const Json &json)
{
    return decodeRecord<PreUploadRequestDto>(json);
}

PreUploadRequestDto PreUploadRequestDto::parse(const QByteArray &utf8)
{
    const JsonPath filesPath = JsonPath {QLatin1String(kRecordName)}.child(QStringLiteral("files"));
    OrderedMap<QString, FileDto> files;
    // The first callback empties the map, so when "files" occurs twice only the entries of the
    // later object remain.
    const JsonStreamedMember streamed {"files", [&] { files = {}; },
        [&](std::string &key, Json &value) {
            // As the map's own decoding does, entry by entry.
            const QString k = fromUtf8String(key);
            files.insert(k, decodeElement<FileDto>(value, filesPath.child(k)));
        }};
    const Json rest = parseJsonStreaming(utf8, QLatin1String(kRecordName), &streamed);
    // Still needed for the other members and for the check that "files" is present, as readJson
    // requires it.
    PreUploadRequestDto dto = decodeRecord<PreUploadRequestDto>(rest);
    // Decoded: "files" held an object, and every object there was streamed.
    dto.files = std::move(files);
    return dto;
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

namespace {

void appendJson(QByteArray &text, const Json &value)
{
    text += encodeJson(value);
}

} // namespace

PreUploadRequestText::PreUploadRequestText(const QString &pairId)
{
    m_text = QByteArrayLiteral("{\"pairId\":");
    appendJson(m_text, JsonCodec<QString>::encode(pairId));
    // For the pair id p1 the buffer now reads {"pairId":"p1","files":{ and stays open for the
    // entries.
    m_text += ",\"files\":{";
}

void PreUploadRequestText::addFile(const QString &key, const FileDto &file)
{
    // The comma goes before each entry except the first, so no call has to know whether another
    // follows. With no files at all the object is simply empty.
    if (!m_firstFile)
        m_text += ',';
    m_firstFile = false;
    appendJson(m_text, JsonCodec<QString>::encode(key));
    m_text += ':';
    appendJson(m_text, JsonCodec<FileDto>::encode(file));
}

// Callable only on an rvalue, such as std::move(text), because it moves the buffer out: the object
// must not be used afterwards.
QByteArray PreUploadRequestText::finish(
    const std::optional<QString> &passwordHash, std::optional<bool> overwriteFiles) &&
{
    // Closes the files object, then writes both optional members even when unset. With neither set
    // the tail is },"passswordHash":null,"overwriteFiles":null}.
    m_text += "},\"";
    m_text += kPasswordHashKey;
    m_text += "\":";
    appendJson(m_text, encodeOptional(passwordHash));
    m_text += ",\"overwriteFiles\":";
    appendJson(m_text, encodeOptional(overwriteFiles));
    m_text += '}';
    return std::move(m_text);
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
