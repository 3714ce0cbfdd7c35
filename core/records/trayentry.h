#pragma once

#include "core/records/enumnames.h"

namespace parcelo {

// The tray menu's entries in menu order.
enum class TrayEntry { open = 0, close = 1 };

template <> struct EnumNames<TrayEntry>
{
    static constexpr const char *typeName = "TrayEntry";
    static constexpr std::array<const char *, 2> names {"open", "close"};
};

} // namespace parcelo
