/*
 * Picks upload parallelism and chunk sizes from the target's device type and the file sizes, as
 * pure functions without shared state.
 */
#include "transfer/send/transferprofile.h"

#include <algorithm>

namespace parcelo {

namespace {
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;
} // namespace

TransferProfile transferProfileFor(const Device &target, bool thisIsDesktop)
{
    const bool phone
        = target.deviceType == DeviceType::android || target.deviceType == DeviceType::ios;
    // Both ends matter: a phone on either side selects the slower profile.
    if (thisIsDesktop && !phone)
        return {4, true};
    return {3, false};
}

bool isLargeFile(qint64 size)
{
    return size >= kLargeFileBytes;
}

int workerCountFor(const TransferProfile &profile, const QList<qint64> &fileSizes)
{
    const int files = int(fileSizes.size());
    if (files <= 1)
        return files;
    // Three files with one of 64 MiB get 2 workers here; the fast profile gives them min(4, 3) =
    // 3.
    if (!profile.fast && std::any_of(fileSizes.cbegin(), fileSizes.cend(), isLargeFile))
        return std::min(2, files);
    return std::min(profile.workerCount, files);
}

// Each limit belongs to the larger step: exactly 1 MiB gets 1 MiB chunks when fast, 256 KiB
// otherwise.
qint64 chunkSizeFor(const TransferProfile &profile, qint64 fileSize)
{
    if (profile.fast) {
        if (fileSize < MiB)
            return 512 * KiB;
        if (fileSize < 20 * MiB)
            return MiB;
        return MiB + 512 * KiB;
    }
    if (fileSize < MiB)
        return 128 * KiB;
    if (fileSize < 10 * MiB)
        return 256 * KiB;
    return 512 * KiB;
}

} // namespace parcelo
