#pragma once

#include "core/records/enumnames.h"

namespace parcelo {

// The tabs of the home screen in navigation order.
enum class HomeTab { inbox = 0, send = 1, devices = 2, settings = 3, about = 4 };

template <> struct EnumNames<HomeTab>
{
    static constexpr const char *typeName = "HomeTab";
    static constexpr std::array<const char *, 5> names {
        "inbox", "send", "devices", "settings", "about"};
};

// The tab the home screen opens on.
inline constexpr HomeTab kInitialHomeTab = HomeTab::send;

} // namespace parcelo
