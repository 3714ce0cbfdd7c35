#pragma once

#include "core/records/enumnames.h"

namespace parcelo {

// Where the Inbox saved a received file.
enum class SaveToResult { gallery = 0, downloads = 1 };

template <> struct EnumNames<SaveToResult>
{
    static constexpr const char *typeName = "SaveToResult";
    static constexpr std::array<const char *, 2> names {"gallery", "downloads"};
};

} // namespace parcelo
