#pragma once

#include "core/json/jsonfwd.h"
#include "core/records/filetype.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace parcelo {

// One received file in the Inbox, stored under the preference "files". Only unread
// ever changes (copy and assign).
struct HistoryEntry
{
    static constexpr const char *kRecordName = "HistoryEntry";

    QString id;
    QString fileName; // relative to the receive folder; may hold subfolders
    FileType fileType = FileType::other;
    qint64 fileSize = 0;
    QDateTime timestamp; // stored as UTC ISO-8601 text; milliseconds are also read
    std::optional<QString> fingerprint; // the sender's
    std::optional<QString> alias; // the sender's
    bool unread = true;

    bool operator==(const HistoryEntry &) const = default;

    static HistoryEntry fromJson(const Json &json);
    Json toJson() const;

    static HistoryEntry readJson(const Json &object, const JsonPath &path);
    Json writeJson() const;
};

QString toString(const HistoryEntry &entry);

} // namespace parcelo
