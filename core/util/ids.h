#pragma once

#include <QString>

namespace parcelo {

// A random (version 4) UUID as 32 lower-case hex digits without dashes: session ids,
// file ids, upload tokens and history entries.
QString newRandomId();

// A time-based (version 1) UUID as 32 lower-case hex digits without dashes: the ids of
// paired devices, which peers quote as pairId.
QString newTimeBasedId();

} // namespace parcelo
