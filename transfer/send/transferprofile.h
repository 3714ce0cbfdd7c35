#pragma once

#include "core/records/device.h"

#include <QList>

namespace parcelo {

// A file this large slows a phone down when several stream at once.
inline constexpr qint64 kLargeFileBytes = 64 * 1024 * 1024;

// How a send session uploads to one target.
struct TransferProfile
{
    int workerCount = 3;
    bool fast = false;

    bool operator==(const TransferProfile &) const = default;
};

// {4, fast} from a desktop to anything but a phone, else {3, not fast}.
TransferProfile transferProfileFor(const Device &target, bool thisIsDesktop);

bool isLargeFile(qint64 size);

// Parallel uploads for these file sizes: never more than the files, at most 2 on the slow
// profile when any file is large.
int workerCountFor(const TransferProfile &profile, const QList<qint64> &fileSizes);

// Bytes per body chunk for a file of this size.
qint64 chunkSizeFor(const TransferProfile &profile, qint64 fileSize);

} // namespace parcelo
