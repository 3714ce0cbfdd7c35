// The receive history: debounced and immediate writes in virtual time, edits, deletions.
#include "core/json/jsonparse.h"
#include "core/persistence/preferencesstore.h"
#include "fakeclock.h"
#include "testutil.h"
#include "transfer/history/receivehistoryservice.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

HistoryEntryInput input(const QString &name, const QString &fingerprint = QStringLiteral("fp-a"))
{
    return HistoryEntryInput {name, FileType::text, 3, fingerprint, QStringLiteral("Laptop")};
}

class History : public ::testing::Test
{
protected:
    History()
    {
        receiveDir = dir.filePath(QStringLiteral("received"));
        QDir().mkpath(receiveDir);
        service = std::make_unique<ReceiveHistoryService>(prefs, receiveDir, clock);
        prefs.setStringList(QStringLiteral("files"), {}); // a known starting file
    }

    // Counts writes of "files" by comparing what is stored.
    int storedCount() const
    {
        return prefs.getStringList(QStringLiteral("files")).value_or(QStringList()).size();
    }
    QStringList names() const
    {
        QStringList out;
        for (const HistoryEntry &e : *service->state())
            out << e.fileName;
        return out;
    }
    void touch(const QString &relative)
    {
        QDir().mkpath(QFileInfo(receiveDir + u'/' + relative).path());
        QFile f(receiveDir + u'/' + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Lets queued steps run (the queue hands over through the event loop).
    void settle() { QCoreApplication::processEvents(); }

    QTemporaryDir dir;
    QString receiveDir;
    PreferencesStore prefs {dir.filePath(QStringLiteral("preferences.json"))};
    test::FakeClock clock;
    std::unique_ptr<ReceiveHistoryService> service;
};

TEST_F(History, ABurstOfNewEntriesIsWrittenOnceASecondAfterTheLast)
{
    for (int i = 0; i < 10; ++i) {
        test::runTask(service->addEntry(input(QStringLiteral("f%1.txt").arg(i))));
        clock.advance(std::chrono::milliseconds(900));
        EXPECT_EQ(storedCount(), 0) << "no write while changes keep coming";
    }
    EXPECT_TRUE(service->hasPendingSave());
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(test::waitUntil([&] { return storedCount() == 10; }));
    EXPECT_FALSE(service->hasPendingSave());
    EXPECT_EQ(names().first(), QStringLiteral("f9.txt")) << "newest first";

    const HistoryEntry &entry = service->state()->first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(entry.id).hasMatch());
    EXPECT_EQ(entry.timestamp.timeSpec(), Qt::UTC);
    EXPECT_EQ(entry.timestamp, clock.wallTime().addMSecs(-1000)) << "dated when it arrived";
    EXPECT_TRUE(entry.unread);
}

TEST_F(History, ANewerFileOfTheSameNameReplacesItsEntry)
{
    test::runTask(
        service->addEntries({input(QStringLiteral("a.txt")), input(QStringLiteral("b.txt"))}));
    test::runTask(service->markRead([](const HistoryEntry &) { return true; }));
    test::runTask(service->addEntry(input(QStringLiteral("a.txt"))));
    EXPECT_EQ(names(), (QStringList {"a.txt", "b.txt"}));
    EXPECT_TRUE(service->state()->first().unread);
    EXPECT_EQ(service->unreadCount(), 1);
}

TEST_F(History, EditsWriteAtOnceIncludingPendingAdditions)
{
    test::runTask(service->addEntries(
        {input(QStringLiteral("a.txt")), input(QStringLiteral("b.txt"), QStringLiteral("fp-b"))}));
    EXPECT_EQ(storedCount(), 0);
    test::runTask(service->markRead(
        [](const HistoryEntry &e) { return e.fingerprint == QStringLiteral("fp-b"); }));
    EXPECT_EQ(storedCount(), 2) << "the pending additions are written with the edit";
    EXPECT_EQ(clock.pendingCount(), 0u) << "no second write follows";
    EXPECT_FALSE(service->hasPendingSave());
    EXPECT_EQ(service->unreadCount(), 1);

    // A test that holds for nobody still writes the list once.
    prefs.setStringList(QStringLiteral("files"), {});
    test::runTask(service->markRead([](const HistoryEntry &) { return false; }));
    EXPECT_EQ(storedCount(), 2);
}

TEST_F(History, FlushWritesOnlyWhenSomethingIsPending)
{
    test::runTask(service->flush());
    EXPECT_EQ(storedCount(), 0);
    test::runTask(service->addEntry(input(QStringLiteral("a.txt"))));
    test::runTask(service->flush());
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(History, RemovingEntriesDeletesTheirFilesButNeverOutsideTheFolder)
{
    touch(QStringLiteral("sub/a.txt"));
    touch(QStringLiteral("b.txt"));
    test::runTask(service->addEntries(
        {input(QStringLiteral("sub/a.txt")), input(QStringLiteral("b.txt"), QStringLiteral("fp-b")),
            input(QStringLiteral("gone.txt"))}));
    const QString idOfA = service->state()->first().id;

    test::runTask(service->removeEntry(idOfA));
    EXPECT_FALSE(QFile::exists(receiveDir + QStringLiteral("/sub/a.txt")));
    EXPECT_TRUE(QDir(receiveDir + QStringLiteral("/sub")).exists()) << "the folder stays";
    test::runTask(service->removeEntry(QStringLiteral("no-such-id")));
    EXPECT_EQ(names(), (QStringList {"b.txt", "gone.txt"}));

    // A file already deleted by hand is no failure.
    test::runTask(service->removeEntries(
        [](const HistoryEntry &e) { return e.fingerprint == QStringLiteral("fp-a"); }));
    EXPECT_EQ(names(), QStringList {"b.txt"});
    EXPECT_EQ(storedCount(), 1);
    EXPECT_TRUE(QFile::exists(receiveDir + QStringLiteral("/b.txt")));

    // A hand-edited store that points outside the receive folder deletes nothing there.
    const QString victim = dir.filePath(QStringLiteral("victim.txt"));
    QFile(victim).open(QIODevice::WriteOnly);
    HistoryEntry evil {QStringLiteral("e"), QStringLiteral("../victim.txt"), FileType::text, 1,
        QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt, true};
    HistoryEntry absolute = evil;
    absolute.id = QStringLiteral("abs");
    absolute.fileName = victim;
    prefs.setStringList(QStringLiteral("files"),
        {QString::fromUtf8(encodeJson(evil.toJson())),
            QString::fromUtf8(encodeJson(absolute.toJson())), QStringLiteral("{damaged")});
    service = std::make_unique<ReceiveHistoryService>(prefs, receiveDir, clock);
    EXPECT_EQ(service->state()->size(), 2) << "the damaged entry is dropped";
    EXPECT_EQ(service->historyEntryFilePath(evil), std::nullopt);
    test::runTask(service->removeEntries([](const HistoryEntry &) { return true; }));
    EXPECT_TRUE(QFile::exists(victim));
    EXPECT_TRUE(service->state()->isEmpty());
}

// Every way a stored name could lead out of the receive folder is refused before the
// Inbox opens, copies, drags or deletes the file.
TEST_F(History, EntryPathsStayInsideTheReceiveFolder)
{
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    QFile(outside + QStringLiteral("/secret.txt")).open(QIODevice::WriteOnly);
    touch(QStringLiteral("real.txt"));
    ASSERT_TRUE(QFile::link(outside, receiveDir + QStringLiteral("/linkdir")));
    ASSERT_TRUE(QFile::link(
        outside + QStringLiteral("/secret.txt"), receiveDir + QStringLiteral("/out.txt")));
    ASSERT_TRUE(QFile::link(
        receiveDir + QStringLiteral("/real.txt"), receiveDir + QStringLiteral("/in.txt")));

    const struct
    {
        QString fileName;
        bool allowed;
    } cases[] = {
        {QStringLiteral("a.txt"), true}, // not there yet: still a path inside
        {QStringLiteral("sub/a.txt"), true},
        {QStringLiteral("in.txt"), true}, // a link that stays inside
        {QStringLiteral("../outside/secret.txt"), false},
        {QStringLiteral("sub/../../outside/secret.txt"), false},
        {outside + QStringLiteral("/secret.txt"), false},
        {QStringLiteral("linkdir/secret.txt"), false},
        {QStringLiteral("out.txt"), false},
        {QString(), false},
    };
    for (const auto &c : cases) {
        HistoryEntry entry {QStringLiteral("id"), c.fileName, FileType::text, 1,
            QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt, true};
        const std::optional<QString> path = service->historyEntryFilePath(entry);
        EXPECT_EQ(path.has_value(), c.allowed) << c.fileName.toStdString();
        if (path)
            EXPECT_EQ(*path, receiveDir + u'/' + c.fileName);
    }
}

// A file arriving under the name of an entry that is being deleted: the deletion runs
// wholly before or wholly after the arrival's step and never takes the new file.
TEST_F(History, ADeletionNeverTakesAFileThatArrivedUnderTheSameName)
{
    const QString path = receiveDir + QStringLiteral("/a.txt");
    const auto writeFile = [&](const QByteArray &content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };
    writeFile("old");
    test::runTask(service->addEntry(input(QStringLiteral("a.txt"))));
    const QString oldId = service->state()->first().id;

    // The user deletes the old entry while the new file is being placed: the deletion
    // waits for the arrival, whose entry has replaced the old one.
    std::optional<QCoro::Task<HistoryRemoval>> removal;
    test::runTask(service->addPlacedEntry(input(QStringLiteral("a.txt")), [&] {
        removal.emplace(service->removeEntry(oldId));
        writeFile("new");
    }));
    test::runTask(std::move(*removal));
    ASSERT_EQ(names(), QStringList {"a.txt"});
    EXPECT_NE(service->state()->first().id, oldId);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new");

    // Deleted first, then a file arrives: the new file and its entry stay.
    test::runTask(service->removeEntry(service->state()->first().id));
    EXPECT_FALSE(QFile::exists(path));
    test::runTask(
        service->addPlacedEntry(input(QStringLiteral("a.txt")), [&] { writeFile("newer"); }));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(names(), QStringList {"a.txt"});

    // A placement that fails adds nothing.
    EXPECT_THROW(test::runTask(service->addPlacedEntry(input(QStringLiteral("b.txt")),
                     [] { throw std::runtime_error("disk full"); })),
        std::runtime_error);
    EXPECT_EQ(names(), QStringList {"a.txt"});
}
} // namespace

// Past the size of a block of the list: every new name goes in front, a name received
// again replaces its older entry wherever it stands, and the stored list follows.
TEST_F(History, ManyEntriesStayNewestFirstAndANameReceivedAgainReplacesItsEntry)
{
    QStringList expected;
    for (int i = 0; i < 150; ++i) {
        test::runTask(service->addEntry(input(QStringLiteral("f%1.txt").arg(i))));
        expected.prepend(QStringLiteral("f%1.txt").arg(i));
    }
    ASSERT_EQ(names(), expected);

    test::runTask(service->addEntry(input(QStringLiteral("f20.txt"))));
    expected.removeOne(QStringLiteral("f20.txt"));
    expected.prepend(QStringLiteral("f20.txt"));
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(service->state()->size(), 150);

    test::runTask(
        service->addEntries({input(QStringLiteral("new.txt")), input(QStringLiteral("f0.txt"))}));
    expected.removeOne(QStringLiteral("f0.txt"));
    expected.prepend(QStringLiteral("f0.txt"));
    expected.prepend(QStringLiteral("new.txt"));
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(service->unreadCount(), 151);
    for (const int i : {0, 1, 63, 64, 75, 150})
        EXPECT_EQ(service->state()->at(i).fileName, expected.at(i)) << i;

    // Entries taken out and put in again keep the list in order.
    for (int round = 0; round < 3; ++round) {
        for (const QString &name : {QStringLiteral("f100.txt"), QStringLiteral("f101.txt")}) {
            test::runTask(service->addEntry(input(name)));
            expected.removeOne(name);
            expected.prepend(name);
        }
    }
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(service->state()->size(), 151);

    test::runTask(service->flush());
    EXPECT_EQ(storedCount(), 151);
}
