// Names, paths and file writing of the receiving side.
#include "net/server/httprequest.h"
#include "testutil.h"
#include "transfer/receive/filesaver.h"
#include "transfer/receive/filesystemerror.h"
#include "transfer/receive/leftoversweep.h"
#include "transfer/receive/receivepaths.h"
#include "transfer/receive/uploaderrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace parcelo;

namespace {

TEST(SanitizeRelativePath, KeepsEveryNameBelowTheFolder)
{
    // Unwanted parts are dropped or rewritten, not resolved. In "docs/./x/../y.txt" the ".."
    // vanishes and x stays, giving "docs/x/y.txt". A leading slash turns into a folder named "_",
    // so "/x/y" becomes "_/x/y". A name with nothing left over becomes "file". The NUL case passes
    // the length 5 explicitly, or the string would end before the NUL.
    const std::pair<QString, QString> cases[] = {
        {"../../a.txt", "a.txt"},
        {"a\\b\\c.txt", "a/b/c.txt"},
        {"/x/y", "_/x/y"},
        {"C:\\x", "C_/x"},
        {"", "file"},
        {"./..", "file"},
        {"a//b/", "a/b"},
        {"tab\there", "tab_here"},
        {QString::fromUtf16(u"nul\u0000x", 5), "nul_x"},
        {"line\nbreak\x1f.txt", "line_break_.txt"},
        {"docs/./x/../y.txt", "docs/x/y.txt"},
        {"ünïcødé/名前.txt", "ünïcødé/名前.txt"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(sanitizeRelativePath(in), out) << in.toStdString();
}

TEST(SanitizeRelativePath, CutsLongPartsToTheFileSystemLimitKeepingTheExtension)
{
    // 296 + 4 = 300 bytes in one part. The limit applies to the part, not to the whole path, so
    // "dir/" stays as it is and only the base shrinks: 251 + 4 = 255.
    const QString longName = QString(296, u'n') + QStringLiteral(".txt");
    const QString cut = sanitizeRelativePath(QStringLiteral("dir/") + longName);
    EXPECT_EQ(cut, QStringLiteral("dir/") + QString(251, u'n') + QStringLiteral(".txt"));
    // A multi-byte character is never split.
    const QString wide = sanitizeRelativePath(QString(200, QChar(0x00e9)));
    EXPECT_LE(wide.toUtf8().size(), kMaxFileNameBytes);
    // The character takes two bytes in UTF-8, so 200 of them need 400 bytes. 127 fit in 254 bytes;
    // the 128th would need byte 256, so the cut stops one byte short of the limit.
    EXPECT_EQ(wide, QString(127, QChar(0x00e9)));
}

TEST(NumberedFileName, NumbersTheBaseAndLowersTheExtension)
{
    // A trailing "-digits" on the base is replaced, not extended, and only the last such group:
    // "a-1-2" with 5 gives "a-1-5". Only the last suffix counts as the extension, hence
    // "archive.tar-2.gz". ".profile" has an empty base, so the number lands in front of the dot.
    const std::tuple<QString, int, QString> cases[] = {
        {"IMG.JPG", 2, "IMG-2.jpg"},
        {"photo-3.jpg", 2, "photo-2.jpg"},
        {"a-1-2.txt", 5, "a-1-5.txt"},
        {".profile", 4, "-4.profile"},
        {"README", 3, "README-3"},
        {"archive.tar.gz", 2, "archive.tar-2.gz"},
    };
    for (const auto &[name, n, out] : cases)
        EXPECT_EQ(numberedFileName(name, n), out) << name.toStdString();
    // 255 characters plus "-10000" would be 261 bytes, so the base has to give way to the number.
    EXPECT_LE(numberedFileName(QString(255, u'x'), 10000).toUtf8().size(), kMaxFileNameBytes);
}

TEST(TempUploadPath, IsHiddenBesideItsTargetAndWithinTheNameLimit)
{
    // Stands in for a session id, which is 32 characters long in the upload routes too.
    const QString sid(32, u'5');
    const QString path = tempUploadPath(QStringLiteral("/r/docs/photo.jpg"), sid);
    const QFileInfo info(path);
    EXPECT_EQ(info.path(), QStringLiteral("/r/docs"));
    EXPECT_TRUE(info.fileName().startsWith(u".photo.jpg." + sid + u'.'));
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".uploading")));
    // Dot, "photo.jpg", dot, session id, dot, a further 32 characters, ".uploading": 86 in total.
    EXPECT_EQ(info.fileName().size(), 1 + 9 + 1 + 32 + 1 + 32 + 10);
    // The same target and session give a different name on a second call, so two attempts at one
    // file don't collide.
    EXPECT_NE(path, tempUploadPath(QStringLiteral("/r/docs/photo.jpg"), sid));

    // The target name already fills 255 bytes, and the dots, ids and suffix add 77 more. The
    // target's part inside the temporary name must therefore shrink to 178 bytes.
    const QString longTarget = QStringLiteral("/r/") + QString(251, u'n') + QStringLiteral(".txt");
    const QString longTemp = QFileInfo(tempUploadPath(longTarget, sid)).fileName();
    EXPECT_EQ(longTemp.toUtf8().size(), kMaxFileNameBytes);
    // The prefix has to shorten a long name exactly as the path does, or looking for a session's
    // temporary files by prefix would miss those with long names.
    EXPECT_TRUE(longTemp.startsWith(tempUploadPrefix(QFileInfo(longTarget).fileName(), sid)));
}

// Gives each test an empty folder of its own, removed with its contents when the fixture object is
// destroyed.
class ReceiveFolder : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return dir.path() + u'/' + relative; }
    // Creates missing parent folders first. The file is closed when the helper returns, so the
    // bytes are on disk for the code under test. A failed ASSERT here leaves only the helper, not
    // the calling test.
    void write(const QString &relative, const QByteArray &bytes = "x")
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile f(path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that can't be opened reads as empty, so a comparison with non-empty bytes also proves
    // that the file exists.
    QByteArray read(const QString &relative) const
    {
        QFile f(path(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(ReceiveFolder, FindAvailablePathSkipsTakenAndReservedNames)
{
    write(QStringLiteral("a.txt"));
    QDir().mkpath(path(QStringLiteral("a-2.txt"))); // a folder takes the name too
    // An existence check that follows links reports a dangling link as absent, so the search has
    // to look at the link itself to count the name as taken.
    EXPECT_TRUE(QFile::link(
        QStringLiteral("/nonexistent"), path(QStringLiteral("a-3.txt")))); // a dangling link too
    // A reserved name has no file on disk yet. With a.txt, -2, -3 and the reserved -4 out of the
    // way, the search ends at -5.
    const QSet<QString> reserved {path(QStringLiteral("a-4.txt"))};
    EXPECT_EQ(findAvailablePath(QStringLiteral("a.txt"), false, dir.path(), reserved),
        path(QStringLiteral("a-5.txt")));
    // With overwrite an existing file no longer blocks its own name.
    EXPECT_EQ(findAvailablePath(QStringLiteral("a.txt"), true, dir.path(), reserved),
        path(QStringLiteral("a.txt")));
    // Overwrite doesn't reach reserved names: a.txt is promised to someone else, so numbering
    // starts. This time -4 isn't reserved and is the first one free.
    EXPECT_EQ(findAvailablePath(
                  QStringLiteral("a.txt"), true, dir.path(), {path(QStringLiteral("a.txt"))}),
        path(QStringLiteral("a-4.txt")));
    // The wish goes through the same cleaning as above, dropping the "..", and the missing folders
    // are created along the way.
    EXPECT_EQ(findAvailablePath(QStringLiteral("../new/deep/b.txt"), false, dir.path(), {}),
        path(QStringLiteral("new/deep/b.txt")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("new/deep"))).isDir());
}

TEST_F(ReceiveFolder, FindAvailablePathRefusesAFolderLinkLeadingOut)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), path(QStringLiteral("out"))));
    // The name itself is harmless; only resolving the "out" folder on disk shows that it leads
    // elsewhere. The call must throw before it creates anything there.
    EXPECT_THROW(
        findAvailablePath(QStringLiteral("out/x.txt"), false, dir.path(), {}), FileSystemError);
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_EQ(pathUnderDirectory(dir.path(), QStringLiteral("out/x.txt")), std::nullopt);
    // Unlike the cleaning function, pathUnderDirectory doesn't rewrite a bad path into a good one:
    // "../x.txt" and absolute paths give no result at all.
    EXPECT_EQ(pathUnderDirectory(dir.path(), QStringLiteral("../x.txt")), std::nullopt);
    EXPECT_EQ(pathUnderDirectory(dir.path(), QStringLiteral("/etc/passwd")), std::nullopt);
    // The folder "sub" doesn't exist here, and the path is accepted all the same.
    EXPECT_EQ(pathUnderDirectory(dir.path(), QStringLiteral("sub/x.txt")),
        path(QStringLiteral("sub/x.txt")));
}

TEST_F(ReceiveFolder, MoveIntoPlaceNeverClobbersWithoutOverwrite)
{
    write(QStringLiteral("tmp1"), "new");
    write(QStringLiteral("target"), "old");
    // Caught by hand instead of with EXPECT_THROW because the code and the message are checked as
    // well.
    try {
        moveIntoPlace(path(QStringLiteral("target")), false, path(QStringLiteral("tmp1")));
        FAIL() << "replaced an existing file";
    } catch (const UploadException &e) {
        EXPECT_EQ(e.code(), QStringLiteral("WRITE_FAILED"));
        EXPECT_EQ(e.message(), u"Destination already exists: " + path(QStringLiteral("target")));
    }
    EXPECT_EQ(read(QStringLiteral("target")), "old");

    // Uses the same tmp1 again, so this also shows that the refused move left its source in place.
    moveIntoPlace(path(QStringLiteral("target")), true, path(QStringLiteral("tmp1")));
    EXPECT_EQ(read(QStringLiteral("target")), "new");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("tmp1"))));

    write(QStringLiteral("tmp2"), "free");
    moveIntoPlace(path(QStringLiteral("fresh")), false, path(QStringLiteral("tmp2")));
    EXPECT_EQ(read(QStringLiteral("fresh")), "free");
}

TEST(UploadErrorInfo, MapsFailuresToCodes)
{
    // Takes the error by its concrete type, so the exception pointer holds that type and the
    // mapping can tell the classes apart.
    auto info = [](auto error) { return uploadErrorInfo(std::make_exception_ptr(error)); };
    EXPECT_EQ(
        info(FileSystemError::fromErrno(QStringLiteral("w"), QStringLiteral("/p"), ENOSPC)).code,
        "DISK_FULL");
    // An exhausted quota is reported like a full device, since the sender's file doesn't fit
    // either way.
    EXPECT_EQ(
        info(FileSystemError::fromErrno(QStringLiteral("w"), QStringLiteral("/p"), EDQUOT)).code,
        "DISK_FULL");
    const UploadErrorInfo denied
        = info(FileSystemError::fromErrno(QStringLiteral("w"), QStringLiteral("/p"), EACCES));
    EXPECT_EQ(denied.code, "WRITE_FAILED");
    EXPECT_TRUE(denied.detail.contains(QStringLiteral("path = '/p'")))
        << denied.detail.toStdString();
    EXPECT_TRUE(denied.detail.contains(QStringLiteral("errno = 13")))
        << denied.detail.toStdString();
    // Built without an errno, so there is nothing to single out a full disk and the general code
    // applies.
    EXPECT_EQ(
        info(FileSystemError(QStringLiteral("w"), QStringLiteral("/p"))).code, "WRITE_FAILED");
    const UploadErrorInfo canceled = info(UploadCanceledSignal());
    EXPECT_EQ(canceled.code, "SESSION_INVALID");
    EXPECT_EQ(canceled.detail, "Upload canceled");
    // Exceptions of a type the mapping has no special answer for also end in the general code.
    EXPECT_EQ(info(std::runtime_error("boom")).code, "WRITE_FAILED");
}

// streamToFile fed chunk by chunk, as the connection would.
class StreamToFile : public ReceiveFolder
{
protected:
    HttpRequestPtr request = std::make_shared<HttpRequest>();
    // Queues the chunks in the request body before the task starts. With finish set to false the
    // body stays open, so the reader runs out of data and waits for more.
    void feed(const QList<QByteArray> &chunks, bool finish = true)
    {
        for (const QByteArray &c : chunks)
            request->body->append(c);
        if (finish)
            request->body->finish();
    }
};

TEST_F(StreamToFile, WritesTheWholeBodyAndReportsTheCount)
{
    QList<qint64> reports;
    StreamOptions options;
    // Equals the three chunks below: 100 + 2 MiB + (1 MiB - 97) = 3 MiB + 3. The odd sizes keep
    // chunk borders away from round offsets.
    options.expectedSize = 3 * 1024 * 1024 + 3;
    options.progress = [&](qint64 n) { reports << n; };
    feed({QByteArray(100, 'a'), QByteArray(2 * 1024 * 1024, 'b'),
        QByteArray(1024 * 1024 - 97, 'c')});
    const qint64 count = test::runTask(streamToFile(path(QStringLiteral("t")), options, request));
    EXPECT_EQ(count, options.expectedSize);
    // Large blocks are written on a writer thread: still whole and in order.
    EXPECT_EQ(read(QStringLiteral("t")),
        QByteArray(100, 'a') + QByteArray(2 * 1024 * 1024, 'b')
            + QByteArray(1024 * 1024 - 97, 'c'));
    ASSERT_FALSE(reports.isEmpty());
    // How many reports come is left open; only the final one must equal the full size.
    EXPECT_EQ(reports.last(), options.expectedSize);
}

TEST_F(StreamToFile, StopsAtTheDeclaredSizeAndAtCancelLeavingNothing)
{
    StreamOptions options;
    // 16 bytes arrive for a declared 10, so the limit is crossed inside the second chunk, after
    // the file has already been created.
    options.expectedSize = 10;
    feed({QByteArray(8, 'a'), QByteArray(8, 'b')});
    EXPECT_THROW(test::runTask(streamToFile(path(QStringLiteral("long")), options, request)),
        UploadException);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("long"))));

    request = std::make_shared<HttpRequest>();
    bool canceled = false;
    // Only 1 MiB of the declared 4 is queued and the body isn't finished, so the task is still
    // waiting when the timer fires.
    options.expectedSize = 4 * 1024 * 1024;
    options.canceled = [&] { return canceled; };
    feed({QByteArray(1024 * 1024, 'a')}, false);
    // The flag is set before the chunk is appended, so a reader woken by the new data already sees
    // the cancel.
    QTimer::singleShot(50, [&] {
        canceled = true;
        request->body->append(QByteArray(1024 * 1024, 'b'));
    });
    EXPECT_THROW(test::runTask(streamToFile(path(QStringLiteral("cut")), options, request)),
        UploadCanceledSignal);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("cut"))));
}

// A write that fails on the writer thread (here: past the process's file size limit, as a
// full device would) fails the upload with that error, and the partial file goes.
TEST_F(StreamToFile, AFailedWriteOnTheWriterThreadFailsTheUploadLeavingNothing)
{
    rlimit before = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of the signal
    rlimit limited = before;
    // 1.5 MiB lets the first 1 MiB chunk through and stops the second partway. Only the soft limit
    // drops; the hard one stays, so the old value can be put back afterwards.
    limited.rlim_cur = 1536 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    StreamOptions options;
    options.expectedSize = 3 * 1024 * 1024;
    feed(
        {QByteArray(1024 * 1024, 'a'), QByteArray(1024 * 1024, 'b'), QByteArray(1024 * 1024, 'c')});
    // The error is carried out of the catch block so that the limit and the signal handler are
    // restored before an assertion can leave the test. Both belong to the whole process and would
    // affect later tests.
    std::optional<FileSystemError> failure;
    try {
        test::runTask(streamToFile(path(QStringLiteral("big")), options, request));
    } catch (const FileSystemError &error) {
        failure = error;
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(failure);
    const UploadErrorInfo info = uploadErrorInfo(std::make_exception_ptr(*failure));
    EXPECT_EQ(info.code, "WRITE_FAILED");
    EXPECT_TRUE(info.detail.contains(QStringLiteral("errno = %1").arg(EFBIG)))
        << info.detail.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("big"))));
}

TEST_F(StreamToFile, RefusesAnExistingTemporaryName)
{
    write(QStringLiteral("planted"), "keep");
    StreamOptions options;
    options.expectedSize = 1;
    feed({"x"});
    EXPECT_THROW(test::runTask(streamToFile(path(QStringLiteral("planted")), options, request)),
        FileSystemError);
    // The clean-up after a failure may delete only a file that the call itself created; this one
    // was there before.
    EXPECT_EQ(read(QStringLiteral("planted")), "keep");
}

} // namespace

// What a killed process left of its uploads goes at the next start; nothing else does,
// and the sweep never follows a link out of the receive folder.
TEST(LeftoverSweep, DeletesOnlyThisProgramsTemporaryFilesInsideTheFolder)
{
    QTemporaryDir root;
    QTemporaryDir outside;
    // Two groups of 32 lower-case hex digits, the shape the sweep recognises. The near misses in
    // the table break one group at a time.
    const QString ids = QString(32, u'a') + u'.' + QString(32, u'0');
    const QString leftover = u".photo.jpg." + ids + u".uploading";
    // Returns success instead of asserting, so the caller can name the failing entry.
    const auto make = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    const struct
    {
        const char *what;
        QString path; // relative to root
        bool removed;
    } entries[] = {
        {"a leftover", leftover, true},
        {"a leftover in a folder", u"docs/x/." + ids.left(3) + u"." + ids + u".uploading", true},
        {"a finished file", QStringLiteral("photo.jpg"), false},
        {"another program's partial file", QStringLiteral("movie.mkv.uploading"), false},
        {"an id too short", u".a." + QString(31, u'a') + u"." + QString(32, u'b') + u".uploading",
            false},
        {"upper-case hex", u".a." + QString(32, u'A') + u"." + QString(32, u'b') + u".uploading",
            false},
    };
    for (const auto &e : entries)
        ASSERT_TRUE(make(root.filePath(e.path))) << e.what;
    // A link to a folder outside that holds a leftover-like name, a link named like one,
    // and a folder named like one.
    ASSERT_TRUE(make(outside.filePath(leftover)));
    ASSERT_TRUE(QFile::link(outside.path(), root.filePath(QStringLiteral("elsewhere"))));
    // The "docs" folder is there because the second table entry created docs/x.
    ASSERT_TRUE(QFile::link(outside.filePath(leftover), root.filePath(u"docs/" + leftover)));
    ASSERT_TRUE(QDir().mkpath(root.filePath(u"tree/" + leftover)));

    // Just the two table entries marked as removed; the links and the folder must not be counted.
    EXPECT_EQ(sweepLeftoverUploads(root.path()), 2);
    for (const auto &e : entries)
        EXPECT_EQ(QFileInfo::exists(root.filePath(e.path)), !e.removed) << e.what;
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(leftover))) << "links are not followed";
    // Asks about the link itself. An existence check would follow it and test the outside file
    // instead.
    EXPECT_TRUE(QFileInfo(root.filePath(u"docs/" + leftover)).isSymLink());
    EXPECT_TRUE(QFileInfo(root.filePath(u"tree/" + leftover)).isDir());
    // Ties the sweep's pattern to the function that makes the names. If one changed alone,
    // leftovers would stay behind unnoticed.
    EXPECT_TRUE(isTempUploadName(
        QFileInfo(tempUploadPath(root.filePath("a.txt"), QString(32, u'c'))).fileName()))
        << "the names uploads are written under match";
}
