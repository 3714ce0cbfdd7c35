#pragma once

#include "core/records/filetype.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace parcelo {

// A file chosen for sending. Only name changes after creation (the selection renames a
// file whose name is taken).
struct CrossFile
{
    QString name; // unique within the selection
    FileType fileType = FileType::other;
    qint64 size = 0;
    std::optional<QByteArray> thumbnail;
    std::optional<QString> path;
    std::optional<QByteArray> bytes; // contents, when held in memory
    std::optional<QDateTime> timestamp;
    std::optional<QString> fingerprint;
    std::optional<QString> alias;

    bool operator==(const CrossFile &) const = default;
};

// Six fields: name, fileType, size, thumbnail and bytes as lengths, path.
QString toString(const CrossFile &file);

} // namespace parcelo
