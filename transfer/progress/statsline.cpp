/*
 * Turns the outcome of a transfer session into one log line. Items are summed into byte totals and
 * outcome counts, the elapsed time gives an average speed, and each byte figure goes through the
 * same size formatter. Sums saturate, so absurd sizes cannot wrap around.
 */
#include "transfer/progress/statsline.h"

#include "core/util/saturating.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace parcelo {

namespace {
constexpr qint64 kMaxDurationMs = qint64(1) << 62;
constexpr std::array<const char *, 4> kUnits {"B", "KiB", "MiB", "GiB"};
} // namespace

QString formatByteSize(qint64 bytes)
{
    double value = double(bytes);
    int unit = 0;
    // Stops at GiB, so 5 TiB reads "5120.0 GiB"; 1536 becomes "1.5 KiB", and negative values stay
    // in bytes.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    const QString number
        = unit == 0 ? QString::number(std::llround(value)) : QString::number(value, 'f', 1);
    return number + u' ' + QString::fromLatin1(kUnits[size_t(unit)]);
}

QString formatStatsLine(const QString &alias, const QString &direction, qint64 endTimeMs,
    std::optional<qint64> startTimeMs, const QList<TransferStatsItem> &items,
    const QString &resultCode)
{
    qint64 total = 0, done = 0, ok = 0, failed = 0, skipped = 0;
    for (const TransferStatsItem &item : items) {
        // Tallied before the counted test, so a skipped item left out of the totals still shows in
        // the skipped figure.
        if (item.status == FileStatus::skipped)
            ++skipped;
        if (!item.counted)
            continue;
        total = saturatingAdd(total, item.size);
        if (item.status == FileStatus::finished) {
            done = saturatingAdd(done, item.size);
            ++ok;
        } else if (item.status == FileStatus::failed) {
            ++failed;
        }
    }
    // No start time, or an end before the start, gives 0 ms.
    const qint64 ms
        = startTimeMs ? std::clamp<qint64>(endTimeMs - *startTimeMs, 0, kMaxDurationMs) : 0;
    // Zero duration would divide by zero; otherwise 1000 bytes in 500 ms give 2000 bytes per
    // second.
    const qint64 speed = ms == 0 ? 0 : saturatingRound(double(done) * 1000.0 / double(ms));
    return QStringLiteral("[STATS] ") + direction + u' ' + resultCode + QStringLiteral(" with ")
        + alias + QStringLiteral(": ") + formatByteSize(done) + u'/' + formatByteSize(total)
        + QStringLiteral(" transferred, ") + QString::number(ok) + QStringLiteral(" ok, ")
        + QString::number(failed) + QStringLiteral(" failed, ") + QString::number(skipped)
        + QStringLiteral(" skipped, ") + QString::number(ms) + QStringLiteral("ms, ")
        + formatByteSize(speed) + QStringLiteral("/s");
}

} // namespace parcelo
