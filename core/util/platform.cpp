/*
 * Converts a date-time to local time unless it already is.
 */
#include "core/util/platform.h"

namespace parcelo {

QDateTime toLocalTime(const QDateTime &time)
{
    if (time.timeSpec() == Qt::LocalTime)
        return time;
    return time.toLocalTime();
}

} // namespace parcelo
