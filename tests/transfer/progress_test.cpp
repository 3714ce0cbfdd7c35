// Transfer progress bookkeeping, the wake lock it holds, and the "[STATS]" line.
#include "transfer/progress/statsline.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/progress/wakelock.h"

#include <gtest/gtest.h>
#include <limits>

using namespace parcelo;

namespace {

// Keeps the calls in order instead of a single on/off flag, so that a repeated enable or disable
// shows up too.
class RecordingWakeLock : public WakeLock
{
public:
    QList<bool> calls;
    void enable() override { calls.append(true); }
    void disable() override { calls.append(false); }
};

TEST(TransferProgress, FractionsAreClampedAndCountedIncrementally)
{
    RecordingWakeLock lock;
    TransferProgressService service(&lock);
    int published = 0;
    service.addListener([&](const auto &, const auto &) { ++published; });

    service.setFileSizes(
        QStringLiteral("s"), {{QStringLiteral("a"), 1000}, {QStringLiteral("b"), 3}});
    // 1.2 is cut to 1.0 and counts all 1000 bytes of a; -0.1 is raised to 0.0 and counts none of
    // b.
    service.setFileProgress(QStringLiteral("s"), QStringLiteral("a"), 1.2);
    service.setFileProgress(QStringLiteral("s"), QStringLiteral("b"), -0.1);
    EXPECT_EQ(service.progressOf(QStringLiteral("s")).progress.value(QStringLiteral("a")), 1.0);
    EXPECT_EQ(service.progressOf(QStringLiteral("s")).progress.value(QStringLiteral("b")), 0.0);
    EXPECT_EQ(service.progressOf(QStringLiteral("s")).transferredBytes, 1000);

    // Only the first of the two equal updates may be published. Half of b's 3 bytes is 1.5,
    // rounded to 2, which makes 1000 + 2 = 1002.
    const int before = published;
    service.setFileProgress(QStringLiteral("s"), QStringLiteral("b"), 0.5);
    service.setFileProgress(QStringLiteral("s"), QStringLiteral("b"), 0.5);
    EXPECT_EQ(published, before + 1);
    EXPECT_EQ(service.progressOf(QStringLiteral("s")).transferredBytes,
        1002); // 1.5 rounds away from zero

    // New sizes without a file drop its progress and its bytes.
    service.setFileStatus(QStringLiteral("s"), QStringLiteral("a"), FileStatus::finished);
    // The new map replaces the old one. File a takes its 1000 bytes and its status along, while b
    // keeps its fraction of 0.5, which leaves 2 of 3 bytes.
    service.setFileSizes(QStringLiteral("s"), {{QStringLiteral("b"), 3}});
    const TransferProgress p = service.progressOf(QStringLiteral("s"));
    EXPECT_EQ(p.totalBytes, 3);
    EXPECT_EQ(p.transferredBytes, 2);
    EXPECT_FALSE(p.statuses.contains(QStringLiteral("a")));
}

TEST(TransferProgress, TheDisplayStaysAwakeWhileAnySessionHasProgress)
{
    RecordingWakeLock lock;
    TransferProgressService service(&lock);
    service.setFileSizes(QStringLiteral("out"), {{QStringLiteral("f"), 10}});
    // This session never got any file sizes, yet its progress alone is enough to hold the lock.
    service.setFileProgress(QStringLiteral("in"), QStringLiteral("g"), 0.5);
    service.removeSession(QStringLiteral("out"));
    // Two sessions cause a single enable, and removing one of them must not disable the lock while
    // the other remains.
    EXPECT_EQ(lock.calls, QList<bool> {true});
    service.removeSession(QStringLiteral("in"));
    EXPECT_EQ(lock.calls, (QList<bool> {true, false}));
    // The session is unknown by now, and a status alone must not create one.
    service.setFileStatus(QStringLiteral("x"), QStringLiteral("f"), FileStatus::sending); // ignored
    EXPECT_TRUE(service.state()->isEmpty());
}

TEST(StatsLine, CountsSkippedApartAndComputesSpeed)
{
    constexpr qint64 MiB = 1024 * 1024;
    const QList<TransferStatsItem> items {{MiB, FileStatus::finished, true},
        {MiB, FileStatus::finished, true}, {MiB, FileStatus::finished, true},
        {5, FileStatus::skipped, false}};
    // 2500 is the end and 1000 the start, hence 1500ms. 3 MiB in 1.5 seconds gives 2.0 MiB/s.
    EXPECT_EQ(formatStatsLine(QStringLiteral("Studio"), QStringLiteral("send"), 2500, 1000, items,
                  QStringLiteral("finished")),
        QStringLiteral(
            "[STATS] send finished with Studio: 3.0 MiB/3.0 MiB transferred, 3 ok, 0 failed, "
            "1 skipped, 1500ms, 2.0 MiB/s"));
    const QList<TransferStatsItem> cancelled {
        {100, FileStatus::sending, true}, {50, FileStatus::queue, true}};
    // Without a start time both duration and speed are 0. Files still sending or queued add to the
    // total of 150 B but count neither as transferred nor as ok or failed.
    EXPECT_EQ(formatStatsLine(QStringLiteral("B"), QStringLiteral("receive"), 99, std::nullopt,
                  cancelled, QStringLiteral("canceled-by-sender")),
        QStringLiteral(
            "[STATS] receive canceled-by-sender with B: 0 B/150 B transferred, 0 ok, 0 failed, "
            "0 skipped, 0ms, 0 B/s"));
}

// Sizes as large as 64 bits hold: the largest total the receiver accepts is counted to the
// byte, and even sizes past it (refused on the wire) give totals that stop at the limit
// instead of wrapping round to negative counts (which a sanitizer build aborts on).
TEST(TransferProgress, TotalsOfHugeFilesStopAtTheLimit)
{
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kQuarter = qint64(1) << 62;
    TransferProgressService service;
    const QString whole = QStringLiteral("whole");
    // The sizes are 2^62 and 2^62 - 1, which add up to exactly the limit. A double cannot hold
    // 2^62 - 1 and rounds it up to 2^62, so a plain size times fraction would push the sum one
    // past the limit.
    service.setFileSizes(
        whole, {{QStringLiteral("a"), kQuarter}, {QStringLiteral("b"), kMax - kQuarter}});
    service.setFileProgress(whole, QStringLiteral("a"), 1.0);
    service.setFileProgress(whole, QStringLiteral("b"), 1.0);
    EXPECT_EQ(service.progressOf(whole).totalBytes, kMax);
    EXPECT_EQ(service.progressOf(whole).transferredBytes, kMax);

    const QString past = QStringLiteral("past");
    // The true sum is 2^64 - 1, about twice what qint64 holds, so the total has to stop at kMax.
    const QHash<QString, qint64> sizes {{QStringLiteral("a"), kQuarter},
        {QStringLiteral("b"), kQuarter}, {QStringLiteral("c"), kMax}};
    service.setFileSizes(past, sizes);
    EXPECT_EQ(service.progressOf(past).totalBytes, kMax);
    // Climbs past the limit and then goes back down, since subtracting from a capped count could
    // also leave the range. Only the bounds are checked here, not exact values.
    for (const auto &[id, fraction] :
        {std::pair {"a", 1.0}, {"b", 1.0}, {"c", 1.0}, {"c", 0.5}, {"a", 0.0}}) {
        service.setFileProgress(past, QString::fromLatin1(id), fraction);
        const TransferProgress p = service.progressOf(past);
        EXPECT_GE(p.transferredBytes, 0) << id;
        EXPECT_LE(p.transferredBytes, p.totalBytes) << id;
    }

    // The two finished files make 2^63 bytes, one more than fits. The capped value divided by 2^30
    // prints as 8589934592.0 GiB, and the speed over 1ms stops at the same limit. A start of 0 is
    // a real time here, unlike the missing one above.
    const QList<TransferStatsItem> items {{kQuarter, FileStatus::finished, true},
        {kQuarter, FileStatus::finished, true}, {kMax, FileStatus::failed, true}};
    EXPECT_EQ(formatStatsLine(QStringLiteral("B"), QStringLiteral("receive"), 1, 0, items,
                  QStringLiteral("finishedWithErrors")),
        QStringLiteral("[STATS] receive finishedWithErrors with B: 8589934592.0 GiB/8589934592.0 "
                       "GiB transferred, 2 ok, 1 failed, 0 skipped, 1ms, 8589934592.0 GiB/s"));
}

TEST(StatsLine, ByteSizes)
{
    // Covers both sides of the step at 1024. GiB is the largest unit, so 2 * 2^40 bytes print as
    // 2048.0 GiB. The cast keeps the shift by 40 in 64 bits.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048576, "1.0 MiB"},
        {qint64(2) << 40, "2048.0 GiB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(formatByteSize(bytes), QString::fromLatin1(text)) << bytes;
}

} // namespace
