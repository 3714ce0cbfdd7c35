// The Inbox model and page operations on a real receive history: rows follow the history
// (checked by QAbstractItemModelTester), chips and filters, selection rules, and the
// actions that open, save, delete and mark entries.
#include "core/persistence/preferencesstore.h"
#include "fakeclock.h"
#include "net/server/serverservice.h"
#include "tests/ui/support/uitestkit.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "ui/screens/inbox/inboxcontroller.h"
#include "ui/screens/inbox/inboxincoming.h"
#include "ui/shell/navigation/snackbarcontroller.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
#include <QSignalSpy>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

// Receives what QDesktopServices::openUrl would hand to the desktop.
class OpenRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class InboxControllerTest : public ::testing::Test
{
protected:
    InboxControllerTest()
    {
        receiveDir = stored.dir.filePath(QStringLiteral("received"));
        QDir().mkpath(receiveDir);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    }
    ~InboxControllerTest() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    UiServices services()
    {
        UiServices s;
        s.settings = stored.settings.get();
        s.persistence = stored.persistence;
        s.receiveHistory = history.get();
        s.favorites = &favorites;
        return s;
    }
    // Loads the history from the store and makes the UI; once per test.
    void start()
    {
        if (h)
            return;
        history = std::make_unique<ReceiveHistoryService>(prefs, receiveDir, clock);
        h = std::make_unique<UiHarness>(services());
    }
    // The model as the next frame shows it.
    InboxController &model()
    {
        start();
        InboxController &inbox = h->ui().facade<InboxController>();
        if (testers.empty()) {
            for (QAbstractItemModel *rows : std::initializer_list<QAbstractItemModel *> {
                     inbox.entries(), inbox.historyRows(), inbox.chipModel()})
                testers.push_back(std::make_unique<QAbstractItemModelTester>(
                    rows, QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
        inbox.flushUpdates();
        return inbox;
    }
    QVariant cell(int row, int role) { return model().entries()->index(row, 0).data(role); }
    int rowCount() { return model().entries()->rowCount(); }
    // Receives a file: it is written and its entry added, newest first.
    void receive(const QString &name, const QString &fp, const QByteArray &content = "data")
    {
        const QString path = receiveDir + u'/' + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        start();
        runTask(history->addEntry(HistoryEntryInput {
            name, FileType::text, content.size(), fp, QStringLiteral("Alias ") + fp}));
    }
    QStringList rows()
    {
        QStringList out;
        for (int i = 0; i < rowCount(); ++i)
            out << cell(i, InboxHistoryModel::FileNameRole).toString();
        return out;
    }
    QString snack() const { return h->navigator().snackBar()->text(); }

    TestSettings stored;
    QString receiveDir;
    PreferencesStore prefs {stored.dir.filePath(QStringLiteral("prefs.json"))};
    FakeClock clock;
    std::unique_ptr<ReceiveHistoryService> history;
    FavoriteDevicesService favorites {prefs};
    std::unique_ptr<UiHarness> h;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    OpenRecorder recorder;
};

TEST_F(InboxControllerTest, RowsFollowTheHistoryNewestFirst)
{
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(model().chips().size(), 1) << "the start chip alone";
    receive(QStringLiteral("a.txt"), QStringLiteral("fa"));
    receive(QStringLiteral("b.txt"), QStringLiteral("fb"));
    receive(QStringLiteral("sub/c.txt"), QStringLiteral("fa"));
    EXPECT_EQ(rows(), (QStringList {"sub/c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(model().totalUnread(), 3);
    EXPECT_EQ(cell(0, InboxHistoryModel::FilePathRole).toString(),
        receiveDir + QStringLiteral("/sub/c.txt"));
    EXPECT_TRUE(cell(0, InboxHistoryModel::SubtitleRole)
                    .toString()
                    .startsWith(QStringLiteral("\u2068Alias fa\u2069 • 4 B • ")))
        << "the sender is named while all senders are shown";

    // Chips: All (3), then the senders by their newest entry.
    const QList<InboxChip> chips = model().chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips.at(0).label, QStringLiteral("All"));
    EXPECT_EQ(chips.at(0).unread, 3);
    EXPECT_EQ(chips.at(1).unread, 2);

    // One sender: its entries only, without its name in the subtitle.
    model().selectSender(0);
    EXPECT_EQ(rows(), (QStringList {"sub/c.txt", "a.txt"}));
    EXPECT_FALSE(
        cell(0, InboxHistoryModel::SubtitleRole).toString().startsWith(QStringLiteral("Alias")));
    // Another page instance finds the same sender chosen.
    {
        InboxController other(h->ui());
        EXPECT_EQ(other.selectedSender(), 0);
        EXPECT_EQ(other.visibleCount(), 2);
    }

    // Marking one sender read leaves the other's entries unread.
    model().markAllRead();
    EXPECT_TRUE(waitUntil([&] { return model().totalUnread() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return snack() == QStringLiteral("(2) Marked as read"); }));
    EXPECT_FALSE(model().markReadEnabled());

    // Once the chosen sender has no entries left, all senders are shown again.
    runTask(history->removeEntries([](const HistoryEntry &e) { return e.fingerprint == "fa"; }));
    EXPECT_EQ(model().selectedSender(), 0) << "one sender left: it is the chosen one";
    EXPECT_EQ(rows(), QStringList {"b.txt"});
    EXPECT_FALSE(QFile::exists(receiveDir + QStringLiteral("/a.txt")));
}

// What the views are told while files come in and entries are edited: rows inserted on
// top, changed and removed in place, chips changed one by one, and never a reset (a reset
// makes every delegate anew and loses the scroll position).
TEST_F(InboxControllerTest, ArrivalsAndEditsReachTheViewsAsRowChanges)
{
    receive(QStringLiteral("other.txt"), QStringLiteral("fb"));
    receive(QStringLiteral("old.txt"), QStringLiteral("fa"));
    QAbstractItemModel *entries = model().entries();
    QSignalSpy resets(entries, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(entries, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(entries, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(entries, &QAbstractItemModel::dataChanged);
    QSignalSpy chipResets(model().chipModel(), &QAbstractItemModel::modelReset);
    QSignalSpy chipChanges(model().chipModel(), &QAbstractItemModel::dataChanged);

    // A burst of files from a known sender: rows on top in one insertion per update, the
    // sender's chip and the "All" chip count them.
    QList<HistoryEntryInput> burst;
    for (int i = 0; i < 70; ++i) {
        burst.append(HistoryEntryInput {QStringLiteral("n%1.txt").arg(i), FileType::text, 1,
            QStringLiteral("fa"), QStringLiteral("Alias fa")});
    }
    runTask(history->addEntries(burst));
    model();
    EXPECT_EQ(rowCount(), 72);
    EXPECT_EQ(rows().first(), QStringLiteral("n0.txt")) << "a batch keeps its own order";
    EXPECT_EQ(rows().last(), QStringLiteral("other.txt"));
    ASSERT_FALSE(inserted.isEmpty());
    EXPECT_EQ(inserted.first().at(1).toInt(), 0) << "inserted on top";
    EXPECT_EQ(chipResets.size(), 0) << "the same senders: the chips stay, their counts change";
    EXPECT_EQ(model().chips().at(0).unread, 72);
    EXPECT_FALSE(chipChanges.isEmpty());

    // A name received again replaces its older entry: one row goes, one comes on top.
    receive(QStringLiteral("old.txt"), QStringLiteral("fb"));
    model();
    EXPECT_EQ(rowCount(), 72);
    EXPECT_EQ(rows().first(), QStringLiteral("old.txt"));
    EXPECT_FALSE(removed.isEmpty());

    // Edits that save the list anew: marking read changes rows, deleting removes them.
    changed.clear();
    runTask(history->markRead([](const HistoryEntry &e) { return e.unread; }));
    model();
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_FALSE(cell(5, InboxHistoryModel::UnreadRole).toBool());
    runTask(
        history->removeEntries([](const HistoryEntry &e) { return e.fileName.startsWith(u"n1"); }));
    model();
    EXPECT_EQ(rowCount(), 72 - 11);
    EXPECT_EQ(resets.size(), 0);

    // The chosen sender's rows only, and a file of another sender does not reach them.
    model().selectSender(0);
    const int shown = rowCount();
    receive(QStringLiteral("elsewhere.txt"), QStringLiteral("fc"));
    EXPECT_EQ(rowCount(), shown);
    EXPECT_EQ(resets.size(), 0);
}

TEST_F(InboxControllerTest, SelectionRules)
{
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        receive(QString::fromLatin1(name), QStringLiteral("fa"));
    model().onEntryLongPress(1);
    EXPECT_TRUE(model().isSelecting());
    EXPECT_EQ(model().selection(), QStringList {model().visibleEntries().at(1).id});
    model().onEntryTap(0); // in selection mode a tap toggles
    EXPECT_EQ(model().selectedCount(), 2);
    EXPECT_TRUE(cell(0, InboxHistoryModel::SelectedRole).toBool());

    // Dragging an unselected entry in selection mode selects it; the drag carries it first.
    model().selectForDrag(2);
    const QVariantMap drag = model().dragData(2);
    const QStringList uris = drag.value(QStringLiteral("text/uri-list"))
                                 .toString()
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(uris.size(), 3);
    EXPECT_TRUE(uris.first().endsWith(QStringLiteral("/a.txt")));
    EXPECT_TRUE(uris.at(1).endsWith(QStringLiteral("/c.txt")))
        << "then the others, in visible order";
    EXPECT_EQ(
        drag.value(QStringLiteral("application/x-parcelo-entry")).toString().split(u'\n').size(),
        3);

    // All selected: inverting ends selection mode.
    model().selectAllVisible();
    model().invertSelection();
    EXPECT_FALSE(model().isSelecting());
    EXPECT_EQ(model().selectedCount(), 0);

    // Toggling off the last selected entry ends it too.
    model().enterSelection();
    EXPECT_TRUE(model().isSelecting());
    model().toggleEntry(0);
    model().toggleEntry(0);
    EXPECT_FALSE(model().isSelecting());

    // A selected entry deleted elsewhere ends selection mode after the frame.
    model().enterSelection(model().visibleEntries().at(0).id);
    runTask(history->removeEntry(model().visibleEntries().at(0).id));
    EXPECT_TRUE(waitUntil([&] { return !model().isSelecting(); }));

    // Outside selection mode a drag carries its entry alone.
    const QVariantMap one = model().dragData(0);
    EXPECT_EQ(
        one.value(QStringLiteral("text/uri-list")).toString().count(QStringLiteral("\r\n")), 1);
}

TEST_F(InboxControllerTest, OpeningShowsFilesAndMarksThemRead)
{
    receive(QStringLiteral("run.sh"), QStringLiteral("fa"), "#!/bin/sh\necho hi\n");
    receive(QStringLiteral("photo.jpg"), QStringLiteral("fa"));
    runTask(model().actions().openEntry(model().visibleEntries().at(0)));
    runTask(model().actions().openEntry(model().visibleEntries().at(1)));
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened.at(0).toLocalFile(), receiveDir + QStringLiteral("/photo.jpg"));
    EXPECT_EQ(recorder.opened.at(1).toLocalFile(), receiveDir + u'/')
        << "a script is shown in its folder, never run";
    EXPECT_EQ(model().totalUnread(), 0);
    EXPECT_FALSE(cell(0, InboxHistoryModel::UnreadRole).toBool());
}

TEST_F(InboxControllerTest, AnEntryPointingOutsideIsRefusedAndLeftAlone)
{
    const QString victim = stored.dir.filePath(QStringLiteral("victim.txt"));
    QFile(victim).open(QIODevice::WriteOnly);
    HistoryEntry evil {QStringLiteral("e"), QStringLiteral("../victim.txt"), FileType::text, 1,
        QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt, true};
    writeReceiveHistory(prefs, {evil});

    ASSERT_EQ(rowCount(), 1);
    EXPECT_EQ(cell(0, InboxHistoryModel::FilePathRole).toString(), QString());
    runTask(model().actions().openEntry(model().visibleEntries().at(0)));
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Path leaves the receive folder")));
    EXPECT_TRUE(model().dragData(0).isEmpty());
    const QStringList saved = runTask(
        model().actions().saveInto(model().visibleEntries(), stored.dir.filePath("out"), true));
    EXPECT_TRUE(saved.isEmpty());
    model().deleteEntry(0);
    EXPECT_TRUE(waitUntil([&] { return rowCount() == 0; }));
    EXPECT_TRUE(QFile::exists(victim));
}

// A stored file that cannot be deleted (here a folder stands at its name, which even root
// cannot unlink) keeps its entry, and the notice says so with the system's reason instead
// of "Deleted permanently"; the files that were deleted are counted and their entries go.
TEST_F(InboxControllerTest, ADeleteThatFailsKeepsItsEntryAndSaysWhy)
{
    receive(QStringLiteral("a.txt"), QStringLiteral("fa"));
    receive(QStringLiteral("b.txt"), QStringLiteral("fa"));
    receive(QStringLiteral("c.txt"), QStringLiteral("fa"));
    const auto makeUndeletable = [&](const QString &name) {
        const QString path = receiveDir + u'/' + name;
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    };
    const auto idOf = [&](const QString &name) {
        for (const HistoryEntry &e : model().visibleEntries()) {
            if (e.fileName == name)
                return e.id;
        }
        return QString();
    };
    const QString reason = QString::fromLocal8Bit(std::strerror(EISDIR));
    makeUndeletable(QStringLiteral("b.txt"));

    // One entry: nothing deleted, the reason told, the entry and its file stay.
    runTask(model().actions().deleteEntry(idOf(QStringLiteral("b.txt"))));
    EXPECT_EQ(rows(), (QStringList {"c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(snack(), QStringLiteral("\u2068b.txt\u2069: ") + reason);
    EXPECT_TRUE(h->navigator().snackBar()->isError());
    EXPECT_TRUE(QFileInfo(receiveDir + QStringLiteral("/b.txt")).isDir());
    EXPECT_EQ(history->state()->size(), 3);

    // A selection: the deleted ones are counted and go; the kept one is named.
    runTask(model().actions().deleteEntries({idOf(QStringLiteral("a.txt")),
        idOf(QStringLiteral("b.txt")), idOf(QStringLiteral("c.txt"))}));
    EXPECT_EQ(rows(), QStringList {"b.txt"});
    EXPECT_EQ(snack(), QStringLiteral("(2) Deleted permanently\n\u2068b.txt\u2069: ") + reason);
    EXPECT_TRUE(h->navigator().snackBar()->isError());
    EXPECT_FALSE(QFile::exists(receiveDir + QStringLiteral("/a.txt")));
    EXPECT_FALSE(QFile::exists(receiveDir + QStringLiteral("/c.txt")));
    const QStringList stored = prefs.getStringList(QStringLiteral("files")).value_or(QStringList());
    ASSERT_EQ(stored.size(), 1) << "the kept entry is what the store holds";
    EXPECT_TRUE(stored.first().contains(u"b.txt"));

    // Once the file can go, the delete says so as before; a file already gone counts too.
    QDir(receiveDir + QStringLiteral("/b.txt")).removeRecursively();
    receive(QStringLiteral("d.txt"), QStringLiteral("fa"));
    runTask(model().actions().deleteEntries(
        {idOf(QStringLiteral("b.txt")), idOf(QStringLiteral("d.txt"))}));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(snack(), QStringLiteral("(2) Deleted permanently"));
    EXPECT_FALSE(h->navigator().snackBar()->isError());
}

TEST_F(InboxControllerTest, SavingCopiesWithNumberedNamesOrOverwrites)
{
    receive(QStringLiteral("photos/a.jpg"), QStringLiteral("fa"), "new-a");
    receive(QStringLiteral("b.txt"), QStringLiteral("fa"), "new-b");
    const QString out = stored.dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out + QStringLiteral("/photos"));
    QFile old(out + QStringLiteral("/b.txt"));
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();

    QStringList saved = runTask(model().actions().saveInto(model().visibleEntries(), out, false));
    EXPECT_EQ(saved.size(), 2);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/b-2.txt")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/photos/a.jpg")));

    saved = runTask(model().actions().saveInto(model().visibleEntries(), out, true));
    QFile replaced(out + QStringLiteral("/b.txt"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), "new-b");
    EXPECT_EQ(rowCount(), 2) << "saving keeps the entries";
}

// A save that fails names the target, whose last part is the peer's file name: the notice
// keeps it on one line and bounded, so the name can neither break our line nor bury it.
TEST_F(InboxControllerTest, AFailedSaveNamesThePeersFileOnOneLine)
{
    const QString name
        = QStringLiteral("two\u2028lines") + QString(200, u'x') + QStringLiteral(".txt");
    receive(name, QStringLiteral("fa"));
    const QString out = stored.dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // A folder where the copy must go: the save fails with the system's reason.
    ASSERT_TRUE(QDir().mkpath(out + u'/' + name + QStringLiteral("/inside")));

    const QStringList saved
        = runTask(model().actions().saveInto(model().visibleEntries(), out, true));
    EXPECT_TRUE(saved.isEmpty());
    ASSERT_TRUE(h->navigator().snackBar()->isError());
    const QString text = snack();
    EXPECT_FALSE(text.contains(QChar(0x2028))) << qPrintable(text);
    EXPECT_LT(text.size(), 400) << "the long name is shortened";
    EXPECT_TRUE(text.contains(QStringLiteral(".txt"))) << "the name keeps its end";
}

} // namespace

#include "inboxcontroller_test.moc"

// The incoming transfer's card is the progress record every device card draws: counted
// files without the skipped one, done and sending counts, the first file in transfer, the
// progress record's bytes (or the files' sizes without one), and the paired device's name.
TEST(InboxIncoming, TheCardCountsTheSessionsFilesAndNamesThePairedSender)
{
    ServerService server {ServerService::Dependencies {}};
    TransferProgressService progress;
    TestSettings stored;
    PreferencesStore prefs {stored.dir.filePath(QStringLiteral("prefs.json"))};
    FavoriteDevicesService favorites {prefs};
    UiServices services;
    services.server = &server;
    services.favorites = &favorites;
    services.transferProgress = &progress;
    EXPECT_FALSE(incomingTransfer(services).has_value()) << "no session";

    ReceiveSessionState session;
    session.sessionId = QStringLiteral("s1");
    session.sender.alias = QStringLiteral("Kitchen PC");
    session.sender.ip = QStringLiteral("10.0.0.2");
    session.sender.fingerprint = QStringLiteral("fk");
    session.startTime = 1000;
    const struct
    {
        const char *id;
        const char *name;
        qint64 size;
        FileStatus status;
    } files[] = {
        {"f1", "done.txt", 10, FileStatus::finished},
        {"f2", "broken.txt", 20, FileStatus::failed},
        {"f3", "now.txt", 30, FileStatus::sending},
        {"f4", "later.txt", 40, FileStatus::sending},
        {"f5", "skipped.txt", 500, FileStatus::skipped},
        {"f6", "queued.txt", 60, FileStatus::queue},
    };
    for (const auto &f : files) {
        ReceivingFile file;
        file.file.id = QString::fromLatin1(f.id);
        file.file.fileName = QString::fromLatin1(f.name);
        file.file.size = f.size;
        file.status = f.status;
        session.files.insert(file.file.id, file);
    }
    server.context().updateState([&](const std::optional<ServerState> &) {
        ServerState state;
        state.session = session;
        return std::optional<ServerState>(state);
    });

    std::optional<InboxIncoming> card = incomingTransfer(services);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->name, "Kitchen PC") << "not paired: the sender's own name";
    EXPECT_EQ(card->ip, "10.0.0.2");
    const TransferProgressInfo &info = card->progress;
    EXPECT_EQ(info.direction, TransferDirection::receive);
    EXPECT_EQ(info.fileCount, 5);
    EXPECT_EQ(info.doneCount, 2);
    EXPECT_EQ(info.sendingCount, 2);
    EXPECT_EQ(info.currentFileName, "now.txt");
    EXPECT_EQ(info.totalBytes, 160) << "without a progress record: the counted files' sizes";
    EXPECT_EQ(info.transferredBytes, 0);
    EXPECT_EQ(info.startTime, 1000);

    progress.setFileSizes(QStringLiteral("s1"), {{QStringLiteral("f3"), 1000}});
    progress.setFileProgress(QStringLiteral("s1"), QStringLiteral("f3"), 0.4);
    FavoriteDevice paired;
    paired.fingerprint = QStringLiteral("fk");
    paired.alias = QStringLiteral("kitchen");
    paired.editedAlias = QStringLiteral("Our kitchen");
    runTask(favorites.addOrReplace(paired));
    card = incomingTransfer(services);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->name, "Our kitchen");
    EXPECT_EQ(card->progress.totalBytes, 1000);
    EXPECT_EQ(card->progress.transferredBytes, 400);
    EXPECT_EQ(card->progress.confirmedBytes, 400);
}
