#pragma once

#include "core/records/filedto.h"
#include "core/records/filestatus.h"

#include <QString>
#include <optional>

namespace parcelo {

// One file of the incoming transfer. Changes by copy and assign: status, token, path and
// errorMessage (the last three cleared with std::nullopt); file and desiredName are fixed.
struct ReceivingFile
{
    FileDto file;
    FileStatus status = FileStatus::queue;
    std::optional<QString> token; // one-time upload token; cleared when used
    std::optional<QString> desiredName; // the cleaned name asked for
    std::optional<QString> path; // final path once reserved
    std::optional<QString> errorMessage;

    bool operator==(const ReceivingFile &) const = default;
};

// The token is never shown.
QString toString(const ReceivingFile &file);

} // namespace parcelo
