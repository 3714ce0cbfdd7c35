// How many uploads run side by side, and the chunk size by profile and file size.
#include "transfer/send/transferprofile.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

// Sizes in this suite are built from this unit, so each limit can be tested at its exact byte and
// one byte below.
constexpr qint64 MiB = 1024 * 1024;

Device target(DeviceType type)
{
    Device d;
    d.deviceType = type;
    return d;
}

// Both conditions have to hold. A linux target still gets the slow profile in the last row because
// the second argument is false, while an unknown device type counts as a non-phone and gets four
// workers.
TEST(TransferProfile, FastOnlyFromADesktopToANonPhone)
{
    EXPECT_EQ(transferProfileFor(target(DeviceType::mac), true), (TransferProfile {4, true}));
    EXPECT_EQ(transferProfileFor(target(DeviceType::unknown), true), (TransferProfile {4, true}));
    EXPECT_EQ(transferProfileFor(target(DeviceType::android), true), (TransferProfile {3, false}));
    EXPECT_EQ(transferProfileFor(target(DeviceType::ios), true), (TransferProfile {3, false}));
    EXPECT_EQ(transferProfileFor(target(DeviceType::linux), false), (TransferProfile {3, false}));
}

TEST(TransferProfile, WorkerCount)
{
    const TransferProfile fast {4, true}, slow {3, false};
    const QList<qint64> five {1, 2, 3, 4, 5};
    QList<qint64> fiveWithLarge = five;
    // A single large file is enough to lower the slow profile from 3 workers to 2. The limit is
    // inclusive: 64 MiB counts as large, and one byte less gives 3 again. The fast profile stays
    // at 4.
    fiveWithLarge[2] = 64 * MiB;
    QList<qint64> fiveJustBelow = five;
    fiveJustBelow[2] = 64 * MiB - 1;
    struct Case
    {
        TransferProfile profile;
        QList<qint64> sizes;
        // The file count caps the result as well, so two files on the fast profile get 2 workers
        // and an empty list gets 0.
        int workers;
    } cases[] = {
        {fast, {}, 0},
        {fast, {64 * MiB}, 1},
        {fast, five, 4},
        {slow, five, 3},
        {slow, fiveWithLarge, 2},
        {fast, fiveWithLarge, 4},
        {slow, fiveJustBelow, 3},
        {fast, {1, 2}, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(workerCountFor(c.profile, c.sizes), c.workers)
            << c.sizes.size() << " files, fast " << c.profile.fast;
}

TEST(TransferProfile, ChunkSizeEdges)
{
    const TransferProfile fast {4, true}, slow {3, false};
    struct Case
    {
        // Each limit is checked from both sides. At 1 MiB both profiles step up, at 10 MiB only
        // the slow one does (256 to 512 KiB), and at 20 MiB only the fast one does (1 to 1.5 MiB).
        qint64 size, fastChunk, slowChunk;
    } cases[] = {
        {MiB - 1, 512 * 1024, 128 * 1024},
        {MiB, MiB, 256 * 1024},
        {10 * MiB - 1, MiB, 256 * 1024},
        {10 * MiB, MiB, 512 * 1024},
        {20 * MiB - 1, MiB, 512 * 1024},
        {20 * MiB, 3 * MiB / 2, 512 * 1024},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(chunkSizeFor(fast, c.size), c.fastChunk) << c.size;
        EXPECT_EQ(chunkSizeFor(slow, c.size), c.slowChunk) << c.size;
    }
}

} // namespace
