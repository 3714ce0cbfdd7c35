/*
 * Checks the plain functions behind the Send page with fixed inputs: texts for durations and
 * statistics, how many files and slots fit a given width, and the progress figures of an upload.
 * No window or network is involved. The progress tests build a session and a transfer record by
 * hand, pass both to uploadProgressInfo and compare the sums it returns.
 */
#include "ui/screens/send/sendrules.h"
#include "ui/screens/send/uploadprogress.h"
#include "ui/shell/text/displaytext.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

TEST(SendRules, DurationTexts)
{
    CatalogueParts parts;
    const auto texts = TextCatalog::buildSync(parts, AppLocale::en);
    // Durations are cut down to whole units, not rounded: 59999 ms is still "59s", and 3661500 ms
    // loses its last 500 ms to read "1h 1m 1s". Once a larger unit appears the smaller ones stay,
    // even at zero, and a negative duration counts as zero.
    const struct
    {
        qint64 ms;
        const char *text;
    } cases[] = {
        {0, "0ms"},
        {999, "999ms"},
        {1000, "1s"},
        {59999, "59s"},
        {60000, "1m 0s"},
        {3600000, "1h 0m 0s"},
        {3600000 + 60000 + 1500, "1h 1m 1s"},
        {-5, "0ms"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDurationText(c.ms, *texts), QLatin1String(c.text)) << c.ms;
}

TEST(SendRules, UploadStatistics)
{
    CatalogueParts parts;
    const auto texts = TextCatalog::buildSync(parts, AppLocale::en);
    // 10485760 bytes in 4000 ms are 2621440 bytes a second, shown below as 2.5 MB/s because a MB
    // here is 1048576 bytes. A duration of zero gives speed 0 instead of a division by zero.
    EXPECT_EQ(uploadSpeed(10485760, 4000), 2621440);
    EXPECT_EQ(uploadSpeed(10485760, 0), 0);
    EXPECT_EQ(
        texts->uploadSummary().stats(formatSizeForDisplay(10485760),
            formatSizeForDisplay(uploadSpeed(10485760, 4000)), formatDurationText(4000, *texts)),
        QLatin1String("Size: 10.0 MB\nTime: 4s\nSpeed: 2.5 MB/s"));
}

TEST(SendRules, FolderShownUnderAFile)
{
    // Only the name of the directly enclosing folder is returned, not its path. A file at the root
    // or a bare name has no such folder and yields nullopt, not an empty string.
    EXPECT_EQ(
        displayFolderOf(QStringLiteral("/home/u/Documents/a.pdf")), QStringLiteral("Documents"));
    EXPECT_EQ(displayFolderOf(QStringLiteral("/tmp/a.pdf")), QStringLiteral("tmp")); // desktop
    EXPECT_EQ(displayFolderOf(QStringLiteral("/a.pdf")), std::nullopt); // root of a volume
    EXPECT_EQ(displayFolderOf(QStringLiteral("a.pdf")), std::nullopt);
    EXPECT_EQ(displayFolderOf(QString()), std::nullopt);
}

TEST(SendRules, PanelPagesAndStrip)
{
    // 12 files in list view: 5, 10, then all rows.
    EXPECT_EQ(hiddenFileCount(12, 1, true, false, 400), 7);
    EXPECT_EQ(hiddenFileCount(12, 2, true, false, 400), 2);
    EXPECT_EQ(hiddenFileCount(12, 3, true, false, 400), 0);
    EXPECT_EQ(hiddenFileCount(12, 1, false, false, 400), 0); // collapsed
    // A 400 px grid: 3 columns, 6 files a page.
    EXPECT_EQ(gridColumnsFor(400), 3);
    // Two rows of three columns make a page of 6. On page 2 of the grid 12 of the 20 files are
    // shown, which leaves the 8 hidden ones expected next.
    EXPECT_EQ(shownFileCount(20, 1, true, 400), 6);
    EXPECT_EQ(hiddenFileCount(20, 2, true, true, 400), 8);
    EXPECT_EQ(gridColumnsFor(100), 1);
    EXPECT_EQ(gridColumnsFor(std::nan("")), 4); // no width: 500 px
    // The strip: 152 px hold 4 slots; below 32 px none.
    EXPECT_EQ(stripSlotsFor(152), 4);
    EXPECT_EQ(stripSlotsFor(31), 0);
    EXPECT_EQ(stripSlotsFor(0), 0);
}

// Id and file name are the same text, so a test can use one name as the map key and as the
// expected current file. With `token` false the token stays unset, the state of a file the
// receiver has not accepted yet.
SendingFile file(const char *name, qint64 size, FileStatus status, bool token = true)
{
    SendingFile f;
    f.file.id = QLatin1String(name);
    f.file.fileName = QLatin1String(name);
    f.file.size = size;
    f.status = status;
    if (token)
        f.token = QStringLiteral("t");
    return f;
}

TEST(UploadProgress, CountedFilesBytesAndTheChunkInFlight)
{
    SendSessionState session;
    session.sessionId = QStringLiteral("s");
    session.target.ip = QStringLiteral("10.0.0.2");
    session.startTime = 1000;
    const TransferProfile fast {4, true};

    // Waiting for the receiver: no token yet, so idle.
    session.files.insert(QStringLiteral("a"), file("a", 100, FileStatus::queue, false));
    EXPECT_FALSE(uploadProgressInfo(session, nullptr, fast));

    session.files = {};
    session.files.insert(QStringLiteral("a"), file("a", 2 * 1048576, FileStatus::finished));
    session.files.insert(QStringLiteral("b"), file("b", 4 * 1048576, FileStatus::sending));
    session.files.insert(QStringLiteral("c"), file("c", 1000, FileStatus::queue));
    session.files.insert(QStringLiteral("d"), file("d", 5000, FileStatus::skipped));
    TransferProgress record;
    record.progress.insert(QStringLiteral("a"), 1.0);
    record.progress.insert(QStringLiteral("b"), 0.5);
    // Sizes of a, b and c: 2 MiB + 4 MiB + 1000 bytes, without the 5000 of the skipped d. The
    // transferred 4 MiB are all of a and half of b, in line with the progress values above.
    record.totalBytes = 6 * 1048576 + 1000;
    record.transferredBytes = 4 * 1048576;

    const auto info = uploadProgressInfo(session, &record, fast);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->fileCount, 3); // the skipped file does not count
    EXPECT_EQ(info->doneCount, 1);
    EXPECT_EQ(info->sendingCount, 1);
    EXPECT_EQ(info->currentFileName, QLatin1String("b"));
    EXPECT_EQ(info->totalBytes, record.totalBytes);
    EXPECT_EQ(info->transferredBytes, record.transferredBytes);
    // a: 2 MiB; b: 2 MiB less its 1 MiB chunk in flight (fast profile, below 20 MiB)
    EXPECT_EQ(info->confirmedBytes, 3 * 1048576);
    EXPECT_EQ(info->startTime, 1000);

    // Without a record: sums of the counted files, and nothing confirmed.
    const auto bare = uploadProgressInfo(session, nullptr, TransferProfile {});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->totalBytes, 6 * 1048576 + 1000);
    EXPECT_EQ(bare->transferredBytes, 0);
    EXPECT_EQ(bare->confirmedBytes, 0);
}

TEST(UploadProgress, SessionFoundByAddress)
{
    QMap<QString, SendSessionState> sessions;
    SendSessionState one;
    one.sessionId = QStringLiteral("1");
    one.target.ip = QStringLiteral("10.0.0.2");
    sessions.insert(one.sessionId, one);
    // The lookup compares the target's IP address, not the session id that keys the map. It
    // returns a pointer, null when no session matches.
    EXPECT_EQ(
        sessionForDevice(sessions, QStringLiteral("10.0.0.2"))->sessionId, QLatin1String("1"));
    // The same device under a new address shows idle.
    EXPECT_EQ(sessionForDevice(sessions, QStringLiteral("10.0.0.9")), nullptr);
}

} // namespace
