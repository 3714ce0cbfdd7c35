// The Inbox page laid out in a window, with a real receive history and server state: the
// header (chips and buttons) and the incoming transfer's card stay where the user can see
// them, right to left and at the narrowest width too.
#include "core/persistence/preferencesstore.h"
#include "fakeclock.h"
#include "net/server/serverservice.h"
#include "tests/ui/support/uitestkit.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "ui/screens/inbox/inboxcontroller.h"

#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

// Mirroring is bound to Texts.rtl on the Item around the page and inherited by its children, so a
// locale set after the load turns the page around without loading it again. The objectName "page"
// is what Page looks up once the window has its size.
const char *const kRoot = R"(
import QtQuick
import QtQuick.Controls
import Parcelo.Shell
import Parcelo.Screens
ApplicationWindow {
    width: 900
    height: 600
    visible: true
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: Texts.rtl
        LayoutMirroring.childrenInherit: true
        InboxPage {
            objectName: "page"
            anchors.fill: parent
        }
    }
    Component.onCompleted: Root.attachWindow(this)
}
)";

struct Page
{
    // The entries go into the history before the harness loads the QML, so the page opens on a
    // history that is already filled, as it would after a restart. Entries added later through the
    // history member test the live update instead.
    explicit Page(bool gridView, const QList<HistoryEntryInput> &entries, int width = 900,
        AppLocale locale = AppLocale::en)
        : stored(QByteArray(R"({"version": 3, "welcome_completed": true, "grid_view": )")
            + (gridView ? "true" : "false") + "}")
    {
        const QString receiveDir = stored.dir.filePath(QStringLiteral("received"));
        history = std::make_unique<ReceiveHistoryService>(prefs, receiveDir, clock);
        if (!entries.isEmpty())
            runTask(history->addEntries(entries));
        UiServices services;
        services.settings = stored.settings.get();
        services.persistence = stored.persistence;
        services.receiveHistory = history.get();
        services.favorites = &favorites;
        services.server = &server;
        h = std::make_unique<UiHarness>(std::move(services), kRoot);
        // The locale is reached through the harness, so another language than English can be set
        // only after the page has loaded. runTask waits for the change to finish before anything
        // is measured.
        if (locale != AppLocale::en)
            runTask(h->locales().setLocale(locale));
        // A window may take on a new size some time after resize() returns. Waiting for the width
        // first, then 100 ms more for the layout, keeps the tests from measuring items placed for
        // the old 900 px width.
        h->window()->resize(width, 600);
        waitUntil([&] { return h->window()->width() == width; });
        page = named("page");
        QTest::qWait(100);
    }

    InboxController &model() { return h->ui().facade<InboxController>(); }
    // Finds the item by objectName among those that are visible. A null result therefore means
    // "missing or hidden", and the transfer test polls on that to see when the card appears.
    QQuickItem *named(const char *name) const
    {
        return UiHarness::findItem(h->window()->contentItem(), [name](QQuickItem *item) {
            return item->objectName() == QLatin1String(name) && item->isVisible();
        });
    }
    // The list and the grid have names of their own, and the visible one is taken. It is null when
    // neither is shown, so a test that uses shownInView() or scrollDown() needs the view on screen
    // first.
    QQuickItem *view() const
    {
        return named("inboxList") ? named("inboxList") : named("inboxGrid");
    }
    // The item's rectangle in the window.
    static QRectF inWindow(QQuickItem *item)
    {
        return QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height()));
    }
    // Whether the item is wholly inside the view's visible area.
    bool shownInView(QQuickItem *item) const
    {
        // Half a pixel of slack on each side absorbs fractional positions: a card whose top edge
        // lies 0.4 px above the view still counts as shown, one that lies 0.6 px above does not.
        const QRectF area = inWindow(view());
        return area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inWindow(item));
    }
    // A control of the header found by its tooltip or text.
    QQuickItem *control(const QString &label) const
    {
        // A tooltip counts on any kind of item, a text only on a button. Otherwise a plain label
        // with the same words as the button could be found in its place.
        return UiHarness::findItem(h->window()->contentItem(), [&label](QQuickItem *item) {
            return item->isVisible()
                && (item->property("tooltip").toString() == label
                    || (item->inherits("QQuickAbstractButton")
                        && item->property("text").toString() == label));
        });
    }

    // Turns the mouse wheel over the entries, as a user scrolls down.
    void scrollDown()
    {
        QQuickItem *v = view();
        const QPointF at = v->mapToScene(QPointF(v->width() / 2, v->height() / 2));
        // An angle delta of -120 is one notch of an ordinary wheel, turned down. Fifteen notches
        // with a pause between them carry the header out of view, and the wait on "moving" lets
        // the flick come to rest before positions are read.
        for (int i = 0; i < 15; ++i) {
            QWheelEvent wheel(at, at, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(h->window(), &wheel);
            QTest::qWait(10);
        }
        waitUntil([v] { return !v->property("moving").toBool(); });
        QTest::qWait(50);
    }

    // Puts an incoming session straight into the server's state, with no network and no sender.
    // The one file is marked as sending and is 1 << 20 = 1048576 bytes long.
    void startTransfer()
    {
        ReceiveSessionState session;
        session.sessionId = QStringLiteral("s1");
        session.sender.alias = QStringLiteral("Kitchen PC");
        session.sender.ip = QStringLiteral("10.0.0.2");
        session.sender.fingerprint = QStringLiteral("fk");
        ReceivingFile file;
        file.file.id = QStringLiteral("f1");
        file.file.fileName = QStringLiteral("big.bin");
        file.file.size = 1 << 20;
        file.status = FileStatus::sending;
        session.files.insert(file.file.id, file);
        // The previous state is ignored and a fresh one returned, so whatever the server held
        // before is replaced by this session alone.
        server.context().updateState([&](const std::optional<ServerState> &) {
            ServerState state;
            state.session = session;
            return std::optional<ServerState>(state);
        });
    }

    // The order of these members matters. prefs takes its path from stored.dir, and favorites
    // takes prefs, so each must come after what it uses. Destruction runs backwards: the harness
    // goes first, while the services its page points to still exist.
    TestSettings stored;
    PreferencesStore prefs {stored.dir.filePath(QStringLiteral("prefs.json"))};
    FakeClock clock;
    std::unique_ptr<ReceiveHistoryService> history;
    FavoriteDevicesService favorites {prefs};
    ServerService server {ServerService::Dependencies {}};
    std::unique_ptr<UiHarness> h;
    QQuickItem *page = nullptr;
};

// Deals the files out to the senders in turn: received(5) gives fp0, fp1, fp2, fp0, fp1. With more
// than three senders the names repeat but the fingerprints do not, so sender 3 would be fp3 under
// the first name.
QList<HistoryEntryInput> received(int count, int senders = 3)
{
    static const QStringList names {QStringLiteral("Bens Workstation in Upstairs Office"),
        QStringLiteral("Kitchen PC"), QStringLiteral("Annas Laptop with a Long Name")};
    QList<HistoryEntryInput> out;
    for (int i = 0; i < count; ++i) {
        const int s = i % senders;
        out.append(HistoryEntryInput {QStringLiteral("file %1.txt").arg(i), FileType::text, 100,
            QStringLiteral("fp%1").arg(s), names.at(s % names.size())});
    }
    return out;
}

TEST(InboxPage, HeaderAndTransferCardAreInViewAtOpenAndWhenATransferStarts)
{
    for (const bool grid : {false, true}) {
        SCOPED_TRACE(grid ? "grid" : "list");
        // Eighty entries overfill the 600 px high window in both layouts, which gives scrollDown()
        // the room to move the header away.
        Page p(grid, received(80));
        ASSERT_NE(p.view(), nullptr);
        QQuickItem *chips = p.named("inboxChips");
        ASSERT_NE(chips, nullptr);
        EXPECT_TRUE(waitUntil([&] { return p.shownInView(chips); })) << "at open";

        // Files come in on top while the top is shown: it stays shown.
        runTask(p.history->addEntries(received(5)));
        p.model().flushUpdates();
        QTest::qWait(50);
        EXPECT_TRUE(p.shownInView(chips)) << "after files came in";

        // A transfer starts: its card appears under the chips, both in view.
        p.startTransfer();
        QQuickItem *card = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (card = p.named("transferCard")) != nullptr; }));
        QTest::qWait(700); // the card's 500 ms opening
        EXPECT_TRUE(p.shownInView(chips)) << "chips when the card opened";
        EXPECT_TRUE(p.shownInView(card)) << "the card when it opened";
        // It shows the session: its one file in transfer and the share of its bytes.
        QQuickItem *status = UiHarness::findItem(
            card, [](QQuickItem *item) { return item->objectName() == QLatin1String("status"); });
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->property("text").toString(), "big.bin");

        // Scrolled down, a transfer that starts brings them into view again.
        p.server.context().updateState([](const std::optional<ServerState> &) {
            // A state without a session ends the transfer. The next startTransfer() is then a real
            // start, not a change from one session to the same one, and the wait lets the card go
            // first.
            return std::optional<ServerState>(ServerState {});
        });
        QTest::qWait(700);
        p.scrollDown();
        // Proves that the scroll did move the chips away. Without it the two checks at the end
        // would pass even if the page had never scrolled back.
        EXPECT_FALSE(p.shownInView(chips));
        p.startTransfer();
        QTest::qWait(700);
        EXPECT_TRUE(p.shownInView(chips)) << "chips after a scroll";
        // The card is looked up again, because the earlier pointer belongs to the transfer that
        // has ended.
        EXPECT_TRUE(p.shownInView(p.named("transferCard"))) << "the card after a scroll";
    }
}

// The history is empty here, so the header holds a single chip and its place alone tells the
// direction.
TEST(InboxPage, RightToLeftTheChipsStartAtTheRightAndTheButtonsStayOnScreen)
{
    Page p(false, {}, 900, AppLocale::ar);
    QQuickItem *chips = p.named("inboxChips");
    QQuickItem *actions = p.named("inboxActions");
    ASSERT_NE(chips, nullptr);
    ASSERT_NE(actions, nullptr);
    QQuickItem *chip = UiHarness::findItem(chips, [](QQuickItem *item) {
        return item->inherits("QQuickAbstractButton") && item->isVisible();
    });
    ASSERT_NE(chip, nullptr);
    const QRectF header = Page::inWindow(p.named("inboxChips")->parentItem());
    const QRectF first = Page::inWindow(chip);
    EXPECT_GT(first.center().x(), header.center().x()) << "the only chip sits at the right";
    // The chip may end up to 12 px from the header's edge: with a header that ends at 900, a right
    // edge from 888 to 912 passes.
    EXPECT_NEAR(first.right(), header.right(), 12);
    const QRectF buttons = Page::inWindow(actions);
    EXPECT_GE(buttons.left(), header.left() - 0.5) << "the buttons are on screen";
    EXPECT_LT(buttons.right(), first.left()) << "after the chips, on their left";
}

// The buttons are found by their English labels, so this test relies on the default locale. It
// waits for all 12 entries to be counted before it looks for buttons.
TEST(InboxPage, AtTheNarrowestWidthEveryHeaderButtonIsOnScreen)
{
    Page p(false, received(12), 500);
    ASSERT_TRUE(waitUntil([&] { return p.model().visibleCount() == 12; }));
    QTest::qWait(400); // "Select" fades in
    // This is the window in its own coordinates, the same that inWindow() returns, so the two can
    // be compared directly.
    const QRectF window(0, 0, 500, 600);
    for (const QString &label : {QStringLiteral("Mark all as read"),
             QStringLiteral("Password: unlocked"), QStringLiteral("Select")}) {
        QQuickItem *button = p.control(label);
        ASSERT_NE(button, nullptr) << label.toStdString();
        EXPECT_TRUE(window.contains(Page::inWindow(button)))
            << label.toStdString() << " at " << Page::inWindow(button).x();
    }
}

} // namespace
