/*
 * Checks the texts a transfer shows (status line, percentage, amount and remaining time) and the
 * smoothing of the time estimate. The fixture builds an English catalogue, so the expected strings
 * are the English ones. Cases start from info(), which sets the counts and a total of 100 bytes,
 * and then change the fields they are about. The smoother keeps state between calls, so its test
 * is one sequence in which the order of updates matters.
 */
#include "transfer/progress/transferprogress.h"
#include "ui/shell/transfer/remainingtimesmoother.h"
#include "ui/shell/transfer/transfertexts.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

class TransferTextsTest : public ::testing::Test
{
protected:
    CatalogueParts parts;
    // Members are initialised in the order they are declared, so parts must stay above texts,
    // which is built from it.
    TextCatalogPtr texts = TextCatalog::buildSync(parts, AppLocale::en);
};

// The direction keeps its default, which the status line words as uploading; a receiving case has
// to set it.
TransferProgressInfo info(int files, int done, int sending, const char *current = "")
{
    TransferProgressInfo i;
    i.fileCount = files;
    i.doneCount = done;
    i.sendingCount = sending;
    i.currentFileName = QString::fromUtf8(current);
    i.totalBytes = 100;
    return i;
}

TEST_F(TransferTextsTest, StatusLine)
{
    TransferProgressInfo receiving = info(4, 1, 2);
    receiving.direction = TransferDirection::receive;
    // The number shown is done plus sending, capped at the total: 1 + 1 of 3 gives 2, 3 + 2 of 3
    // gives 3, and 1 + 2 of 4 gives 3.
    const struct
    {
        TransferProgressInfo info;
        const char *text;
    } cases[] = {
        {info(0, 0, 0), ""},
        {info(1, 0, 1, "a.txt"), "a.txt"}, // one file: its name while it is sent
        {info(1, 0, 0, ""), ""}, // ... and nothing before or after, never "1 of 1"
        {info(3, 1, 1), "Uploading 2 of 3 files"},
        {info(3, 3, 2), "Uploading 3 of 3 files"}, // never past the total
        {receiving, "Receiving 3 of 4 files"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(transferStatusText(c.info, *texts), QString::fromUtf8(c.text)) << c.text;
}

TEST_F(TransferTextsTest, PercentAndAmount)
{
    TransferProgressInfo empty = info(2, 0, 0);
    // A total of zero must give a fraction of 0 and not a division by zero.
    empty.totalBytes = 0;
    EXPECT_EQ(progressFraction(empty), 0);
    EXPECT_EQ(transferPercentText(empty, *texts), QLatin1String("0%"));
    EXPECT_EQ(transferAmountText(empty, *texts), QLatin1String("0 B of 0 B"));
    EXPECT_FALSE(remainingSeconds(empty, 10'000)); // nothing moved: no speed

    TransferProgressInfo half = info(2, 0, 1);
    // A megabyte is 1048576 bytes here, so 1572864 of 3145728 bytes reads as 1.5 MB of 3.0 MB.
    half.totalBytes = 3 * 1048576;
    half.transferredBytes = 1048576 + 524288;
    EXPECT_EQ(transferPercentText(half, *texts), QLatin1String("50%"));
    EXPECT_EQ(transferAmountText(half, *texts), QLatin1String("1.5 MB of 3.0 MB"));

    // With no files the texts are empty, even though info() still sets a total of 100 bytes.
    EXPECT_EQ(transferPercentText(info(0, 0, 0), *texts), QString());
    EXPECT_EQ(transferAmountText(info(0, 0, 0), *texts), QString());
}

TEST_F(TransferTextsTest, RemainingTime)
{
    TransferProgressInfo i = info(2, 0, 1);
    i.startTime = 1'000'000;
    i.totalBytes = 12'000'000;
    // The two counts differ to show where each is used. Speed comes from the transferred bytes,
    // 3,000,000 in 3 s, and the rest from the confirmed ones. Transferred bytes for both would
    // give 9 s, confirmed bytes for both 15 s.
    i.transferredBytes = 3'000'000;
    i.confirmedBytes = 2'000'000;
    EXPECT_EQ(remainingTimeText(i, 1'000'000 + 2'500, *texts), QString()); // too early
    EXPECT_EQ(remainingTimeText(i, 1'000'000 + 2'999, *texts), QString());
    // 1,000,000 B/s, 10,000,000 B not confirmed
    EXPECT_EQ(remainingTimeText(i, 1'000'000 + 3'000, *texts), QLatin1String("~10s remaining"));
    TransferProgressInfo noStart = i;
    noStart.startTime.reset();
    EXPECT_EQ(remainingTimeText(noStart, 5'000'000, *texts), QString());
    EXPECT_EQ(remainingTimeText(info(0, 0, 0), 5'000'000, *texts), QString());

    // The unit is chosen before rounding, so 3599 s still counts in minutes and becomes 60m, while
    // 3600 s becomes 1h.
    const struct
    {
        qint64 seconds;
        const char *text;
    } cases[] = {
        {1, "~1s remaining"},
        {59, "~59s remaining"},
        {60, "~1m remaining"},
        {89, "~1m remaining"},
        {90, "~2m remaining"}, // halves away from zero
        {3599, "~60m remaining"},
        {3600, "~1h remaining"},
        {5400, "~2h remaining"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(remainingTimeTextFor(c.seconds, *texts), QLatin1String(c.text)) << c.seconds;
}

TEST_F(TransferTextsTest, DeviceKindsAndFileProgress)
{
    EXPECT_EQ(deviceTypeLabel(DeviceType::android, *texts), QLatin1String("Android"));
    EXPECT_EQ(deviceTypeLabel(DeviceType::mac, *texts), QLatin1String("Mac"));
    EXPECT_EQ(deviceTypeLabel(DeviceType::thisDevice, *texts), QLatin1String("This Device"));

    TransferProgress progress;
    progress.progress.insert(QStringLiteral("a"), 0.25);
    EXPECT_EQ(fileProgressOf(&progress, QStringLiteral("a")), 0.25);
    // An unknown file and a null progress both read as 0, so a caller needs no check of its own.
    EXPECT_EQ(fileProgressOf(&progress, QStringLiteral("b")), 0);
    EXPECT_EQ(fileProgressOf(nullptr, QStringLiteral("a")), 0);
}

TEST(RemainingTimeSmoother, SteadyEstimatesPassAndJumpsAreDamped)
{
    RemainingTimeSmoother smoother;
    EXPECT_EQ(smoother.update(100, 0), 100);
    // One second later a steady transfer estimates 99 s: shown as it is.
    EXPECT_EQ(smoother.update(99, 1000), 99);
    // A chunk that landed late makes the raw estimate jump to 150 s: only part of the way.
    const std::optional<qint64> shown = smoother.update(150, 2000);
    ASSERT_TRUE(shown);
    // One second after 99 a steady transfer would show 98, so a damped value lies strictly between
    // that and the raw 150.
    EXPECT_GT(*shown, 98);
    EXPECT_LT(*shown, 150);
    EXPECT_FALSE(smoother.update(std::nullopt, 3000)); // no estimate resets it
    // After the reset this counts as a first estimate again and is shown whole, not damped from
    // the earlier ones.
    EXPECT_EQ(smoother.update(40, 4000), 40);
}

} // namespace
