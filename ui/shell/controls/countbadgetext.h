#pragma once

#include <QString>

namespace parcelo {

// The text of a count badge: empty for 0 or less (no badge), the count for 1 to 99,
// "99+" for 100 and more.
QString countBadgeText(qint64 count);

} // namespace parcelo
