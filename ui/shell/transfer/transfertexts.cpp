/*
 * Computes the figures of a running transfer and words them through the text catalog. The fraction
 * feeds the percentage, and the remaining seconds are kept apart from their wording so that a
 * caller can smooth them in between. Without counted files the texts are empty and there is no
 * estimate.
 */
#include "ui/shell/transfer/transfertexts.h"

#include "transfer/progress/transferprogress.h"
#include "ui/shell/text/displaytext.h"
#include "ui/shell/text/peertext.h"

#include <algorithm>
#include <cmath>

namespace parcelo {

namespace {

// Elapsed time is clamped to this, so a start time far in the past stays a number.
constexpr qint64 kMaxElapsedMs = qint64(1) << 62;

} // namespace

double progressFraction(const TransferProgressInfo &info)
{
    // Avoids dividing by zero when all counted files are empty or no size is known.
    if (info.totalBytes == 0)
        return 0;
    return double(info.transferredBytes) / double(info.totalBytes);
}

QString transferStatusText(const TransferProgressInfo &info, const TextCatalog &texts)
{
    if (info.fileCount < 1)
        return {};
    if (info.fileCount == 1)
        return peerTextOnOneLine(info.currentFileName);
    // Files under way count as well: 2 done and 1 sending of 5 reads as 3. The sum is widened
    // before adding so it cannot overflow, and capped at the file count.
    const qint64 done
        = std::min<qint64>(qint64(info.doneCount) + info.sendingCount, info.fileCount);
    return info.direction == TransferDirection::receive
        ? texts.progress().receivingFiles(done, info.fileCount)
        : texts.progress().uploadingFiles(done, info.fileCount);
}

QString transferPercentText(const TransferProgressInfo &info, const TextCatalog &texts)
{
    if (info.fileCount <= 0)
        return {};
    return texts.progress().percent(std::llround(100.0 * progressFraction(info)));
}

QString transferAmountText(const TransferProgressInfo &info, const TextCatalog &texts)
{
    if (info.fileCount <= 0)
        return {};
    return texts.progress().sizeOf(
        formatSizeForDisplay(info.transferredBytes), formatSizeForDisplay(info.totalBytes));
}

std::optional<qint64> remainingSeconds(const TransferProgressInfo &info, qint64 nowMs)
{
    if (info.fileCount <= 0)
        return std::nullopt;
    // A start time in the future, after a clock change, counts as 0 elapsed, and so does a missing
    // one.
    const qint64 elapsed
        = info.startTime ? std::clamp<qint64>(nowMs - *info.startTime, 0, kMaxElapsedMs) : 0;
    if (elapsed < kNoEstimateBeforeMs)
        return std::nullopt;
    const double speed = double(info.transferredBytes) * 1000.0 / double(elapsed);
    // Nothing transferred yet means speed 0, which must not become the divisor below.
    if (!(speed > 0))
        return std::nullopt;
    // Speed uses the transferred bytes, the rest only the confirmed ones. With 5,000,000 bytes
    // transferred in 10 s and 4,000,000 of 20,000,000 confirmed, 16,000,000 remain at 500,000 per
    // second: 32 s.
    const double rest = double(std::max<qint64>(0, info.totalBytes - info.confirmedBytes));
    return std::max<qint64>(1, std::llround(rest / speed));
}

QString remainingTimeTextFor(qint64 seconds, const TextCatalog &texts)
{
    if (seconds < 60)
        return texts.progress().secondsRemaining(seconds);
    // Rounds to the nearest hour: 3600 s gives 1 and 5400 s gives 2. Just below the limit, 3599 s
    // still reads as 60 minutes.
    if (seconds > 3599)
        return texts.progress().hoursRemaining(
            std::max<qint64>(1, std::llround(double(seconds) / 3600.0)));
    return texts.progress().minutesRemaining(
        std::max<qint64>(1, std::llround(double(seconds) / 60.0)));
}

QString remainingTimeText(const TransferProgressInfo &info, qint64 nowMs, const TextCatalog &texts)
{
    const std::optional<qint64> seconds = remainingSeconds(info, nowMs);
    return seconds ? remainingTimeTextFor(*seconds, texts) : QString();
}

QString deviceTypeLabel(DeviceType type, const TextCatalog &texts)
{
    // value() gives an empty string for an index outside the list, where operator[] would not
    // check it.
    return texts.deviceTypes().value(int(type));
}

// Returns 0 both without a progress record and for a file it does not list, so callers cannot tell
// these from a file that has not begun.
double fileProgressOf(const TransferProgress *progress, const QString &fileId)
{
    if (!progress)
        return 0;
    const double *fraction = progress->progress.find(fileId);
    return fraction ? *fraction : 0;
}

} // namespace parcelo
