#pragma once

#include "core/records/filetype.h"

#include <QString>
#include <optional>

namespace parcelo {

// What the receiver knows of one stored file when it adds it to the history.
struct HistoryEntryInput
{
    QString fileName; // relative to the receive folder, "/" between folders
    FileType fileType = FileType::other;
    qint64 fileSize = 0;
    std::optional<QString> fingerprint;
    std::optional<QString> alias;
};

} // namespace parcelo
