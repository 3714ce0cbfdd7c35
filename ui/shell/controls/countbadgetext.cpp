/*
 * Turns a count into short badge text by testing both limits first: 1234 becomes "99+", -5 an
 * empty string.
 */
#include "ui/shell/controls/countbadgetext.h"

namespace parcelo {

namespace {

constexpr qint64 kLargestShownCount = 99;

} // namespace

QString countBadgeText(qint64 count)
{
    if (count <= 0)
        return QString();
    if (count > kLargestShownCount)
        return QString::number(kLargestShownCount) + u'+';
    return QString::number(count);
}

} // namespace parcelo
