/*
 * Converts an offered file between its record and the JSON exchanged with a peer, and gives it a
 * hash and a text form. Reading goes through strict helpers that test the JSON type before taking
 * a value and report a mismatch under the key's own path. The file type is not symmetric: reading
 * maps the received MIME type to a FileType, while writing derives the MIME type from the file
 * name, so the fileType member itself is never written.
 */
#include "core/records/filedto.h"

#include "core/json/jsonrecord.h"
#include "core/records/filekinds.h"
#include "core/records/textform.h"

#include <QHashFunctions>
#include <limits>

namespace parcelo {
namespace {

// Strict reads: the peer must send the JSON type itself.
const Json *present(const Json &object, const char *key)
{
    // An explicit null counts as absent, so {"hash": null} reads like an object without hash. The
    // returned pointer refers into object and must not outlive it.
    const auto it = object.find(key);
    return (it == object.end() || it->is_null()) ? nullptr : &*it;
}

QString strictText(const Json &object, const char *key, const JsonPath &path)
{
    const Json *v = present(object, key);
    // One test covers both failures, and v tells them apart for the message. The return below
    // dereferences v, so it relies on fail() not coming back.
    if (!v || !v->is_string())
        path.child(QLatin1String(key))
            .fail(v ? QStringLiteral("expected text") : QStringLiteral("the field is missing"));
    return fromUtf8String(v->get_ref<const std::string &>());
}

std::optional<QString> strictOptionalText(const Json &object, const char *key, const JsonPath &path)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        path.child(QLatin1String(key)).fail(QStringLiteral("expected text"));
    return fromUtf8String(v->get_ref<const std::string &>());
}

std::optional<qint64> strictOptionalInteger(
    const Json &object, const char *key, const JsonPath &path)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    // Must come before the conversion: the library counts unsigned numbers as integers too, and
    // 9223372036854775808 would wrap to a negative qint64.
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        path.child(QLatin1String(key)).fail(QStringLiteral("the integer is out of range"));
    // A real such as 5.0 is refused as well, although its value is whole.
    if (!v->is_number_integer())
        path.child(QLatin1String(key)).fail(QStringLiteral("expected an integer"));
    return v->get<qint64>();
}

} // namespace

FileDto FileDto::readJson(const Json &object, const JsonPath &path)
{
    if (!object.is_object())
        path.fail(QStringLiteral("expected a FileDto object"));
    // fileType and then size are read ahead of the record, so when several fields are bad, these
    // are reported first.
    const QString mime = strictText(object, "fileType", path);
    const auto size = strictOptionalInteger(object, "size", path);
    // The helper treats the field as optional, so its absence is turned into an error here. The
    // test is for presence, and a size of 0 passes.
    if (!size)
        path.child(QStringLiteral("size")).fail(QStringLiteral("the field is missing"));
    return FileDto {
        .id = strictText(object, "id", path),
        .fileName = strictText(object, "fileName", path),
        .size = *size,
        .fileType = fileTypeFromMime(mime),
        .hash = strictOptionalText(object, "hash", path),
        .preview = strictOptionalText(object, "preview", path),
        .timestamp = strictOptionalInteger(object, "timestamp", path),
        .fingerprint = strictOptionalText(object, "fingerprint", path),
        .alias = strictOptionalText(object, "alias", path),
    };
}

Json FileDto::writeJson() const
{
    return JsonObjectWriter()
        .put("id", id)
        .put("fileName", fileName)
        .put("size", size)
        .put("fileType", mimeTypeOf(*this))
        .putIfSet("hash", hash)
        .putIfSet("preview", preview)
        .putIfSet("timestamp", timestamp)
        .putIfSet("fingerprint", fingerprint)
        .putIfSet("alias", alias)
        .done();
}

FileDto FileDto::fromJson(const Json &json)
{
    return decodeRecord<FileDto>(json);
}

Json FileDto::toJson() const
{
    return encodeRecord(*this);
}

size_t qHash(const FileDto &file, size_t seed)
{
    // An absent text gets a fixed hash. Should a real text hash to the same number, equality still
    // tells the two apart.
    const auto optionalHash = [](const std::optional<QString> &text) {
        return text ? ::qHash(*text) : size_t(0x9e3779b9);
    };
    // timestamp, fingerprint and alias must stay out: equality ignores them, and equal records
    // have to hash alike.
    return qHashMulti(seed, file.id, file.fileName, file.size, int(file.fileType),
        optionalHash(file.hash), optionalHash(file.preview));
}

QString mimeTypeOf(const FileDto &file)
{
    return mimeTypeOfName(file.fileName);
}

QString toString(const FileDto &file)
{
    // The preview length counts UTF-16 code units, not bytes: "é" as one code point counts 1,
    // though it takes two bytes in UTF-8.
    return RecordText(QLatin1String(FileDto::kRecordName))
        .field(u"id", file.id)
        .field(u"fileName", file.fileName)
        .field(u"size", file.size)
        .field(u"fileType", file.fileType)
        .field(u"hash", file.hash)
        .raw(u"preview",
            file.preview ? QString::number(file.preview->size()) : QStringLiteral("null"))
        .field(u"timestamp", file.timestamp)
        .field(u"fingerprint", file.fingerprint)
        .field(u"alias", file.alias)
        .done();
}

} // namespace parcelo
