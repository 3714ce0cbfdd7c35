// The Inbox model and page operations on a real receive history: rows follow the history
// (checked by QAbstractItemModelTester), chips and filters, selection rules, and the
// actions that open, save, delete and mark entries.
#include "core/persistence/preferencesstore.h"
#include "fakeclock.h"
#include "tests/ui/support/uitestkit.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "ui/screens/inbox/inboxmodel.h"
#include "ui/shell/navigation/snackbarcontroller.h"

#include <QAbstractItemModelTester>
#include <QDesktopServices>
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
    // The URL handler is registered by slot name, so this must stay a slot called "open" in a
    // Q_OBJECT class.
    void open(const QUrl &url) { opened.append(url); }
};

// Fixture that joins a real history, kept in a temporary store, to the UI under test. Nothing is
// loaded until start() runs, which model() and receive() do on first use, so a test can fill the
// store beforehand.
class InboxModelTest : public ::testing::Test
{
protected:
    InboxModelTest()
    {
        // The chosen sender outlives a model instance, so without this a choice made in one test
        // would filter the rows of the next.
        InboxModel::forgetRememberedSender();
        receiveDir = stored.dir.filePath(QStringLiteral("received"));
        QDir().mkpath(receiveDir);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    }
    // The handler is registered for the whole process and points at recorder. This body runs
    // before the members are destroyed, so the registration ends while recorder still exists.
    ~InboxModelTest() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    UiServices services()
    {
        UiServices s;
        s.settings = stored.settings.get();
        s.persistence = stored.persistence;
        // This is a raw pointer taken at call time, so history must be created before services()
        // is called, as start() does.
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
    InboxModel &model()
    {
        start();
        // Made once and attached to the model the facade returns; from then on, a row signal that
        // disagrees with the model's contents aborts the test run.
        if (!tester)
            tester = std::make_unique<QAbstractItemModelTester>(&h->ui().facade<InboxModel>(),
                QAbstractItemModelTester::FailureReportingMode::Fatal);
        return h->ui().facade<InboxModel>();
    }
    // Receives a file: it is written and its entry added, newest first.
    void receive(const QString &name, const QString &fp, const QByteArray &content = "data")
    {
        const QString path = receiveDir + u'/' + name;
        // The name may hold a subfolder, as "sub/c.txt" does, and opening a file for writing does
        // not create its parent folder.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // A failed ASSERT returns from this helper only; the calling test goes on.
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
        for (int i = 0; i < model().rowCount(); ++i)
            out << model().data(model().index(i), InboxModel::FileNameRole).toString();
        return out;
    }
    // Reads h without calling start(), so a test must have used model() or receive() before.
    QString snack() const { return h->navigator().snackBar()->text(); }

    TestSettings stored;
    QString receiveDir;
    PreferencesStore prefs {stored.dir.filePath(QStringLiteral("prefs.json"))};
    FakeClock clock;
    std::unique_ptr<ReceiveHistoryService> history;
    FavoriteDevicesService favorites {prefs};
    // Declared after history and favorites, and before tester. Members are destroyed in reverse
    // order, so the tester goes before the UI it watches, and the UI before the services it was
    // given pointers to.
    std::unique_ptr<UiHarness> h;
    std::unique_ptr<QAbstractItemModelTester> tester;
    OpenRecorder recorder;
};

TEST_F(InboxModelTest, RowsFollowTheHistoryNewestFirst)
{
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(model().chips().size(), 1) << "the start chip alone";
    receive(QStringLiteral("a.txt"), QStringLiteral("fa"));
    receive(QStringLiteral("b.txt"), QStringLiteral("fb"));
    receive(QStringLiteral("sub/c.txt"), QStringLiteral("fa"));
    EXPECT_EQ(rows(), (QStringList {"sub/c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(model().totalUnread(), 3);
    EXPECT_EQ(model().data(model().index(0), InboxModel::FilePathRole).toString(),
        receiveDir + QStringLiteral("/sub/c.txt"));
    // The default content "data" gives the 4 B. The characters around the alias are Unicode
    // isolates, which keep a name's writing direction from reordering the rest of the line.
    EXPECT_TRUE(model()
                    .data(model().index(0), InboxModel::SubtitleRole)
                    .toString()
                    .startsWith(QStringLiteral("\u2068Alias fa\u2069 • 4 B • ")))
        << "the sender is named while all senders are shown";

    // Chips: All (3), then the senders by their newest entry.
    const QVariantList chips = model().chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips.at(0).toMap().value(QStringLiteral("label")).toString(), QStringLiteral("All"));
    EXPECT_EQ(chips.at(0).toMap().value(QStringLiteral("unread")).toInt(), 3);
    EXPECT_EQ(chips.at(1).toMap().value(QStringLiteral("unread")).toInt(), 2);

    // One sender: its entries only, without its name in the subtitle.
    model().selectSender(0);
    // The argument counts senders, not chips: sender 0 is fa, whose chip stands at index 1 behind
    // "All".
    EXPECT_EQ(rows(), (QStringList {"sub/c.txt", "a.txt"}));
    EXPECT_FALSE(model()
                     .data(model().index(0), InboxModel::SubtitleRole)
                     .toString()
                     .startsWith(QStringLiteral("Alias")));
    // Another page instance finds the same sender chosen.
    {
        InboxModel other(h->ui());
        EXPECT_EQ(other.selectedSender(), 0);
        EXPECT_EQ(other.rowCount(), 2);
    }

    // Marking one sender read leaves the other's entries unread.
    model().markAllRead();
    // Marking runs on after markAllRead() returns, so the result is waited for: of 3 unread, the 2
    // of fa are marked and the 1 of fb stays.
    EXPECT_TRUE(waitUntil([&] { return model().totalUnread() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return snack() == QStringLiteral("(2) Marked as read"); }));
    // Judged by the rows shown: fb still has an unread entry, but it is filtered out here.
    EXPECT_FALSE(model().markReadEnabled());

    // Once the chosen sender has no entries left, all senders are shown again.
    runTask(history->removeEntries([](const HistoryEntry &e) { return e.fingerprint == "fa"; }));
    // Index 0 meant fa before and means fb now, as the remaining row shows.
    EXPECT_EQ(model().selectedSender(), 0) << "one sender left: it is the chosen one";
    EXPECT_EQ(rows(), QStringList {"b.txt"});
    // Removing an entry from the history deletes its stored file too.
    EXPECT_FALSE(QFile::exists(receiveDir + QStringLiteral("/a.txt")));
}

TEST_F(InboxModelTest, SelectionRules)
{
    // Newest first, so the rows are c.txt at 0, b.txt at 1 and a.txt at 2.
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        receive(QString::fromLatin1(name), QStringLiteral("fa"));
    model().onEntryLongPress(1);
    EXPECT_TRUE(model().isSelecting());
    EXPECT_EQ(model().selection(), QStringList {model().visibleEntries().at(1).id});
    model().onEntryTap(0); // in selection mode a tap toggles
    EXPECT_EQ(model().selectedCount(), 2);
    EXPECT_TRUE(model().data(model().index(0), InboxModel::SelectedRole).toBool());

    // Dragging an unselected entry in selection mode selects it; the drag carries it first.
    model().selectForDrag(2);
    const QVariantMap drag = model().dragData(2);
    // Each URI ends with CRLF, so the last one leaves an empty part that must be skipped.
    const QStringList uris = drag.value(QStringLiteral("text/uri-list"))
                                 .toString()
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(uris.size(), 3);
    EXPECT_TRUE(uris.first().endsWith(QStringLiteral("/a.txt")));
    EXPECT_TRUE(uris.at(1).endsWith(QStringLiteral("/c.txt")))
        << "then the others, in visible order";
    // Empty parts are kept in this split, so a newline after the last id would count as a fourth.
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
    // Selection mode may begin with nothing selected; it is the step from one selected entry to
    // none that ends it. The first toggle below selects row 0 and the second empties the
    // selection.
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

TEST_F(InboxModelTest, OpeningShowsFilesAndMarksThemRead)
{
    // Received first, so the script ends up at row 1 and the photo at row 0, which is the order
    // they are opened in.
    receive(QStringLiteral("run.sh"), QStringLiteral("fa"), "#!/bin/sh\necho hi\n");
    receive(QStringLiteral("photo.jpg"), QStringLiteral("fa"));
    runTask(model().openEntry(model().visibleEntries().at(0)));
    runTask(model().openEntry(model().visibleEntries().at(1)));
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened.at(0).toLocalFile(), receiveDir + QStringLiteral("/photo.jpg"));
    EXPECT_EQ(recorder.opened.at(1).toLocalFile(), receiveDir + u'/')
        << "a script is shown in its folder, never run";
    EXPECT_EQ(model().totalUnread(), 0);
    EXPECT_FALSE(model().data(model().index(0), InboxModel::UnreadRole).toBool());
}

TEST_F(InboxModelTest, AnEntryPointingOutsideIsRefusedAndLeftAlone)
{
    // Placed beside the receive folder, so "../victim.txt" resolved from there names exactly this
    // file.
    const QString victim = stored.dir.filePath(QStringLiteral("victim.txt"));
    QFile(victim).open(QIODevice::WriteOnly);
    HistoryEntry evil {QStringLiteral("e"), QStringLiteral("../victim.txt"), FileType::text, 1,
        QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt, true};
    // Written straight to the store before the first model() call, because start() loads the
    // history only once.
    writeReceiveHistory(prefs, {evil});

    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(model().data(model().index(0), InboxModel::FilePathRole).toString(), QString());
    runTask(model().openEntry(model().visibleEntries().at(0)));
    EXPECT_TRUE(recorder.opened.isEmpty());
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Path leaves the receive folder")));
    EXPECT_TRUE(model().dragData(0).isEmpty());
    const QStringList saved
        = runTask(model().saveInto(model().visibleEntries(), stored.dir.filePath("out"), true));
    EXPECT_TRUE(saved.isEmpty());
    model().deleteEntry(0);
    // The refused path blocks opening, dragging and saving, but the entry itself can still be
    // deleted; only the file outside must survive that.
    EXPECT_TRUE(waitUntil([&] { return model().rowCount() == 0; }));
    EXPECT_TRUE(QFile::exists(victim));
}

TEST_F(InboxModelTest, SavingCopiesWithNumberedNamesOrOverwrites)
{
    receive(QStringLiteral("photos/a.jpg"), QStringLiteral("fa"), "new-a");
    receive(QStringLiteral("b.txt"), QStringLiteral("fa"), "new-b");
    const QString out = stored.dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out + QStringLiteral("/photos"));
    // An older b.txt already stands in the target folder, while photos/a.jpg is free there, so one
    // save covers both the clash and the plain copy.
    QFile old(out + QStringLiteral("/b.txt"));
    old.open(QIODevice::WriteOnly);
    old.write("old");
    old.close();

    // With false nothing is overwritten: b.txt is taken, so the copy becomes b-2.txt, and a.jpg
    // keeps its name and its subfolder.
    QStringList saved = runTask(model().saveInto(model().visibleEntries(), out, false));
    EXPECT_EQ(saved.size(), 2);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/b-2.txt")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/photos/a.jpg")));

    // With true the same entries are saved again and the old b.txt is replaced, which the content
    // check below proves.
    saved = runTask(model().saveInto(model().visibleEntries(), out, true));
    QFile replaced(out + QStringLiteral("/b.txt"));
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), "new-b");
    EXPECT_EQ(model().rowCount(), 2) << "saving keeps the entries";
}

} // namespace

#include "inboxmodel_test.moc"
