// The selection's invariants: one entry per path, unique names, and changes as one list.
#include "testutil.h"
#include "transfer/selection/crossfileconverters.h"
#include "transfer/selection/selectedfilesservice.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace parcelo;

namespace {

// Exercises SelectedFilesService, whose addFiles runs a converter over its inputs and adds the
// results to one list, and the helpers that turn paths into CrossFile values and find free file
// names. fileAt builds inputs with just a name and a path, asIs is the converter that passes them
// through, and names reads back the resulting order. Two tests swap in a converter that throws or
// waits, to show what a batch does to the list when it fails or overlaps another.
CrossFile fileAt(const QString &path, const QString &name)
{
    CrossFile f;
    f.name = name;
    f.path = path;
    return f;
}

// addFiles expects a coroutine as converter, even when the input already is a CrossFile.
QCoro::Task<CrossFile> asIs(CrossFile f)
{
    co_return f;
}

QStringList names(const SelectedFilesService &s)
{
    QStringList out;
    for (const CrossFile &f : s.files())
        out.append(f.name);
    return out;
}

TEST(SelectedFiles, KeepsOnePathOnceAndNumbersClashingNames)
{
    SelectedFilesService selection;
    int changes = 0;
    selection.addListener([&](const auto &, const auto &) { ++changes; });
    // The first file keeps a.txt, the second has another path and becomes a-2.txt, and the third
    // repeats the first path and is dropped.
    test::runTask(selection.addFiles<CrossFile>(
        {fileAt(QStringLiteral("/a/a.txt"), QStringLiteral("a.txt")),
            fileAt(QStringLiteral("/b/a.txt"), QStringLiteral("a.txt")),
            fileAt(QStringLiteral("/a/a.txt"), QStringLiteral("a.txt"))},
        asIs));
    // One notification for the whole batch, not one per file.
    EXPECT_EQ(changes, 1);
    // /c/a.txt finds a.txt and a-2.txt taken and becomes a-3.txt. /b/a.txt is dropped by its path,
    // although it is listed as a-2.txt. A name that already ends in a number counts on from it,
    // giving photo-3.jpg, and a renamed file gets a lower-case extension.
    test::runTask(selection.addFiles<CrossFile>(
        {fileAt(QStringLiteral("/c/a.txt"), QStringLiteral("a.txt")),
            fileAt(QStringLiteral("/b/a.txt"), QStringLiteral("a.txt")),
            fileAt(QStringLiteral("/p/photo-2.jpg"), QStringLiteral("photo-2.jpg")),
            fileAt(QStringLiteral("/q/photo-2.jpg"), QStringLiteral("photo-2.jpg")),
            fileAt(QStringLiteral("/s/Scan.PDF"), QStringLiteral("Scan.PDF")),
            fileAt(QStringLiteral("/t/Scan.PDF"), QStringLiteral("Scan.PDF"))},
        asIs));
    EXPECT_EQ(names(selection),
        (QStringList {QStringLiteral("a.txt"), QStringLiteral("a-2.txt"), QStringLiteral("a-3.txt"),
            QStringLiteral("photo-2.jpg"), QStringLiteral("photo-3.jpg"),
            QStringLiteral("Scan.PDF"), QStringLiteral("Scan-2.pdf")}));

    // Files without a path count as the path "": only the first is kept.
    CrossFile inMemory;
    inMemory.name = QStringLiteral("note.txt");
    test::runTask(selection.addFiles<CrossFile>({inMemory, inMemory}, asIs));
    // Seven files from the two batches plus one note.txt.
    EXPECT_EQ(selection.files().size(), 8);

    // Index 1 is a-2.txt. Removing it does not renumber a-3.txt.
    selection.removeFile(1);
    EXPECT_EQ(names(selection).mid(0, 2),
        (QStringList {QStringLiteral("a.txt"), QStringLiteral("a-3.txt")}));
    selection.clearFiles();
    EXPECT_TRUE(selection.files().isEmpty());
}

// The first file converts without trouble, yet it must not stay in the list when the second one
// throws.
TEST(SelectedFiles, AFailingConversionChangesNothing)
{
    SelectedFilesService selection;
    const auto failOnSecond = [](CrossFile f) -> QCoro::Task<CrossFile> {
        if (f.name == QStringLiteral("bad"))
            throw std::runtime_error("unreadable");
        co_return f;
    };
    EXPECT_THROW(test::runTask(selection.addFiles<CrossFile>(
                     {fileAt(QStringLiteral("/x"), QStringLiteral("x")),
                         fileAt(QStringLiteral("/bad"), QStringLiteral("bad"))},
                     failOnSecond)),
        std::runtime_error);
    EXPECT_TRUE(selection.files().isEmpty());
}

TEST(SelectedFiles, OverlappingAddsKeepEachOthersFiles)
{
    SelectedFilesService selection;
    bool release = false;
    // Waits on a timer, so the event loop can run the other add meanwhile. It holds release by
    // reference, so the task has to finish before the test returns.
    const auto slow = [&](CrossFile f) -> QCoro::Task<CrossFile> {
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return f;
    };
    // Started but not awaited: it stays in its converter while the second add runs to its end.
    auto first = selection.addFiles<CrossFile>(
        {fileAt(QStringLiteral("/1/a.txt"), QStringLiteral("a.txt"))}, slow);
    test::runTask(selection.addFiles<CrossFile>(
        {fileAt(QStringLiteral("/2/b.txt"), QStringLiteral("b.txt"))}, asIs));
    release = true;
    test::runTask(std::move(first));
    // The order follows completion, not the start. Had the first add written back a list it read
    // at its start, b.txt would be lost.
    EXPECT_EQ(names(selection), (QStringList {QStringLiteral("b.txt"), QStringLiteral("a.txt")}));
}

TEST(CrossFileConverters, PathsBecomeSelectedFilesAndFreeNamesAreFound)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
    // Closing flushes the buffered bytes, so the size read from disk is the full 1234.
    f.close();

    const CrossFile file = test::runTask(crossFileFromPath(f.fileName()));
    EXPECT_EQ(file.name, QStringLiteral("clip.mp4"));
    // The content is only the letter x, so the type has to come from the name.
    EXPECT_EQ(file.fileType, FileType::video);
    EXPECT_EQ(file.size, 1234);
    EXPECT_EQ(file.path, f.fileName());
    EXPECT_ANY_THROW(test::runTask(crossFileFromPath(dir.filePath(QStringLiteral("missing")))));

    // The folder does not exist yet and QFile creates none, so the call itself must make it for
    // the file below to be created.
    const QString sub = dir.filePath(QStringLiteral("new/folder"));
    EXPECT_EQ(
        availablePathInDirectory(sub, QStringLiteral("IMG.JPG")), sub + QStringLiteral("/IMG.JPG"));
    QFile(sub + QStringLiteral("/IMG.JPG")).open(QIODevice::WriteOnly);
    // With IMG.JPG taken, the name is numbered and its extension lowered; the free name above kept
    // its capitals.
    EXPECT_EQ(availablePathInDirectory(sub, QStringLiteral("IMG.JPG")),
        sub + QStringLiteral("/IMG-2.jpg"));
}

} // namespace
