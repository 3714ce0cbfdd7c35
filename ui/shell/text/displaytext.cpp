/*
 * Turns byte counts and labels into short display text, choosing the unit by comparing with powers
 * of 1024.
 */
#include "ui/shell/text/displaytext.h"

#include <cmath>

namespace parcelo {

namespace {

constexpr qint64 kKiB = 1024;
constexpr qint64 kMiB = kKiB * 1024;
constexpr qint64 kGiB = kMiB * 1024;
constexpr qsizetype kMaxLabelLength = 32;
constexpr auto kEllipsis = QLatin1String("...");

// The quotient with one decimal, rounded half away from zero on the tenths.
QString tenths(qint64 bytes, qint64 unit)
{
    // Scaling by ten before rounding keeps one decimal: 1310720 bytes are 1.25 MB, 12.5 tenths,
    // rounded to 13 and shown as 1.3.
    const double rounded = double(std::llround(double(bytes) / double(unit) * 10.0));
    return QString::number(rounded / 10.0, 'f', 1);
}

} // namespace

QString formatSizeForDisplay(qint64 bytes)
{
    if (bytes < kKiB)
        return QString::number(bytes) + QLatin1String(" B");
    // 1024 bytes is the first value shown in KB; 1536 gives 1.5, which rounds to 2.
    if (bytes < kMiB)
        return QString::number(std::llround(double(bytes) / double(kKiB))) + QLatin1String(" KB");
    if (bytes < kGiB)
        return tenths(bytes, kMiB) + QLatin1String(" MB");
    return tenths(bytes, kGiB) + QLatin1String(" GB");
}

QString ellipsizeLabel(const QString &text)
{
    if (text.size() <= kMaxLabelLength)
        return text;
    return text.left(kMaxLabelLength - kEllipsis.size()) + kEllipsis;
}

} // namespace parcelo
