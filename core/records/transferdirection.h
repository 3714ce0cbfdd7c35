#pragma once

#include "core/records/enumnames.h"

namespace parcelo {

// Which way a transfer shown in the progress views goes.
enum class TransferDirection { upload = 0, receive = 1 };

template <> struct EnumNames<TransferDirection>
{
    static constexpr const char *typeName = "TransferDirection";
    static constexpr std::array<const char *, 2> names {"upload", "receive"};
};

} // namespace parcelo
