#pragma once

#include "core/records/enumnames.h"

namespace parcelo {

// The state of one file of a transfer. Compared for identity only; has no JSON form.
enum class FileStatus {
    queue = 0, // offered, not yet being transferred
    sending = 1, // being transferred
    finished = 2, // transferred and stored
    failed = 3,
    skipped = 4, // the receiver gave no token for it
};

template <> struct EnumNames<FileStatus>
{
    static constexpr const char *typeName = "FileStatus";
    static constexpr std::array<const char *, 5> names {
        "queue", "sending", "finished", "failed", "skipped"};
};

} // namespace parcelo
