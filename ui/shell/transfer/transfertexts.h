#pragma once

#include "core/records/devicetype.h"
#include "i18n/textcatalog.h"
#include "ui/shell/transfer/transferprogressinfo.h"

#include <QString>
#include <optional>

namespace parcelo {

struct TransferProgress;

// Below this much time since the start no remaining time is estimated.
inline constexpr qint64 kNoEstimateBeforeMs = 3000;

// transferredBytes / totalBytes; 0 without a total.
double progressFraction(const TransferProgressInfo &info);

// The first line of a busy card: the one file's name for a single file, else "Uploading
// {done} of {total} files" (or "Receiving ..."), counting the files being sent as done.
QString transferStatusText(const TransferProgressInfo &info, const TextCatalog &texts);

// "{percent}%" of the fraction, rounded; "" without counted files.
QString transferPercentText(const TransferProgressInfo &info, const TextCatalog &texts);

// "{transferred} of {total}" in display sizes; "" without counted files.
QString transferAmountText(const TransferProgressInfo &info, const TextCatalog &texts);

// The estimate in whole seconds at nowMs: what is not confirmed yet at the average speed
// since the start. None without counted files, in the first kNoEstimateBeforeMs and while
// nothing has moved.
std::optional<qint64> remainingSeconds(const TransferProgressInfo &info, qint64 nowMs);

// "~{n}s remaining" below a minute, "~{n}h remaining" from 3600 s, else "~{n}m remaining"
// (rounded halves away from zero, at least 1).
QString remainingTimeTextFor(qint64 seconds, const TextCatalog &texts);

// remainingTimeTextFor(remainingSeconds(...)), "" when there is no estimate.
QString remainingTimeText(const TransferProgressInfo &info, qint64 nowMs, const TextCatalog &texts);

// The kind's name in the catalogue ("Android", ..., "This Device").
QString deviceTypeLabel(DeviceType type, const TextCatalog &texts);

// The fraction the progress record holds for a file; 0 without record or entry.
double fileProgressOf(const TransferProgress *progress, const QString &fileId);

} // namespace parcelo
