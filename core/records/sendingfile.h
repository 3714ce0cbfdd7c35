#pragma once

#include "core/records/filedto.h"
#include "core/records/filestatus.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace parcelo {

// One file of an outgoing transfer. Changes by copy and assign: status, token and
// errorMessage (the last two cleared with std::nullopt).
struct SendingFile
{
    FileDto file;
    FileStatus status = FileStatus::queue;
    std::optional<QString> token; // one-time upload token from the pre-upload answer
    std::optional<QByteArray> thumbnail;
    std::optional<QString> path;
    std::optional<QByteArray> bytes;
    std::optional<QString> errorMessage;

    bool operator==(const SendingFile &) const = default;
};

// Thumbnail and bytes appear as their lengths; the token is never shown.
QString toString(const SendingFile &file);

} // namespace parcelo
