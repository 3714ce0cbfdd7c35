/*
 * Converts a HistoryEntry to and from JSON and renders it as text. fromJson and toJson hand over
 * to the shared record helpers, while readJson and writeJson hold the field list itself. The key
 * names in those two must stay the same, or entries already stored can no longer be read back.
 */
#include "core/records/historyentry.h"

#include "core/json/jsonrecord.h"
#include "core/records/textform.h"

namespace parcelo {

HistoryEntry HistoryEntry::fromJson(const Json &json)
{
    return decodeRecord<HistoryEntry>(json);
}

Json HistoryEntry::toJson() const
{
    return encodeRecord(*this);
}

HistoryEntry HistoryEntry::readJson(const Json &object, const JsonPath &path)
{
    const JsonObjectReader in(object, path);
    // Designated initializers must follow the declaration order of the struct's members. Only
    // unread is read with a default, so an entry lacking it counts as unread.
    return HistoryEntry {
        .id = in.required<QString>("id"),
        .fileName = in.required<QString>("fileName"),
        .fileType = in.required<FileType>("fileType"),
        .fileSize = in.required<qint64>("fileSize"),
        .timestamp = in.required<QDateTime>("timestamp"),
        .fingerprint = in.nullable<QString>("fingerprint"),
        .alias = in.nullable<QString>("alias"),
        .unread = in.withDefault<bool>("unread", true),
    };
}

Json HistoryEntry::writeJson() const
{
    return JsonObjectWriter()
        .put("id", id)
        .put("fileName", fileName)
        .put("fileType", fileType)
        .put("fileSize", fileSize)
        .put("timestamp", timestamp)
        .put("fingerprint", fingerprint)
        .put("alias", alias)
        .put("unread", unread)
        .done();
}

QString toString(const HistoryEntry &e)
{
    return RecordText(QLatin1String(HistoryEntry::kRecordName))
        .field(u"id", e.id)
        .field(u"fileName", e.fileName)
        .field(u"fileType", e.fileType)
        .field(u"fileSize", e.fileSize)
        .field(u"timestamp", e.timestamp)
        .field(u"fingerprint", e.fingerprint)
        .field(u"alias", e.alias)
        .field(u"unread", e.unread)
        .done();
}

} // namespace parcelo
