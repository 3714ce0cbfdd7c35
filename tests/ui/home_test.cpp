/*
 * Runs the app's root in a harness window and checks the home screen's layout, tabs, labels and
 * drawer pages. Most tests set the window width first, because it decides which layout is shown,
 * then act through controllers taken from the context. Results are read from the live item tree or
 * the same controllers, and polled with waitUntil where they may need further turns of the event
 * loop.
 */
#include "tests/ui/support/uitestkit.h"
#include "ui/screens/home/homecontroller.h"
#include "ui/screens/inbox/inboxcontroller.h"
#include "ui/shell/text/texts.h"

#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

const char *const kAppRoot = "import Parcelo.Screens\nAppRoot { visible: true }\n";

// The texts of the visible navigation destinations, in order.
QStringList destinations(QQuickWindow *window)
{
    QStringList texts;
    // A std::function captured by reference, because the lambda has to call itself for the
    // children.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // A hidden item ends the walk for its whole subtree, so entries of a layout that is not
        // shown add nothing.
        if (!item->isVisible())
            return;
        // Accepts two shapes: a type whose class name begins with NavigationEntry (QML appends a
        // generated suffix, hence the prefix test), or a button directly inside a row layout that
        // has a selected property. Reading a property that does not exist gives an invalid value,
        // which rules out ordinary buttons.
        if (QByteArray(item->metaObject()->className()).startsWith("NavigationEntry")
            || (item->inherits("QQuickAbstractButton")
                && QByteArray(
                    item->parentItem() ? item->parentItem()->metaObject()->className() : "")
                       .startsWith("QQuickRowLayout")
                && item->property("selected").isValid()))
            texts << item->property("text").toString();
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    return texts;
}

class HomeTest : public ::testing::Test
{
protected:
    // Must stay above h: members are initialised in declaration order, and h's initialiser calls
    // services(), which reads stored.
    TestSettings stored;
    UiHarness h {services(), kAppRoot};

    UiServices services()
    {
        UiServices s;
        s.settings = stored.settings.get();
        s.persistence = stored.persistence;
        return s;
    }
};

TEST_F(HomeTest, SevenHundredPixelsAndMoreIsTheWideLayout)
{
    ASSERT_NE(h.window(), nullptr);
    const struct
    {
        int width;
        QStringList destinations;
    } cases[] = {
        {700, {"Inbox", "Upload", "Devices", "Settings", "About"}},
        {699, {"Inbox", "Upload", "Devices"}},
        {1200, {"Inbox", "Upload", "Devices", "Settings", "About"}},
    };
    // 700 and 699 sit on either side of the limit, and 1200 comes last, so the window also crosses
    // from narrow back to wide.
    for (const auto &c : cases) {
        h.window()->resize(c.width, 680);
        EXPECT_TRUE(waitUntil([&] { return destinations(h.window()) == c.destinations; }))
            << c.width << ": " << destinations(h.window()).join(u',').toStdString();
    }
}

TEST_F(HomeTest, NarrowingOnSettingsEndsOnTheInbox)
{
    ASSERT_NE(h.window(), nullptr);
    h.window()->resize(900, 680);
    HomeController &home = h.ui().facade<HomeController>();
    // Settings is no destination below 700 pixels, so at 600 the selected tab would have no entry
    // to show it.
    home.selectTab(int(HomeTab::settings));
    h.window()->resize(600, 680);
    EXPECT_TRUE(waitUntil([&] { return home.currentTab() == HomeTab::inbox; }));
}

// The Inbox reaches the home screen only through the context: its selection mode must still
// take the floating button away, and give it back.
TEST_F(HomeTest, TheInboxSelectionModeReplacesTheFloatingButtonUntilItEnds)
{
    ASSERT_NE(h.window(), nullptr);
    h.window()->resize(900, 680);
    HomeController &home = h.ui().facade<HomeController>();
    ASSERT_TRUE(waitUntil([&] { return home.isMounted(); }));
    home.selectTab(int(HomeTab::inbox));
    // Remembered instead of named, so the test holds for whichever button the tab shows. If it
    // were None, the checks below would prove nothing.
    const HomeController::FloatingButton shown = home.floatingButton();
    ASSERT_NE(shown, HomeController::FloatingButton::None);

    InboxController &inbox = h.ui().facade<InboxController>();
    inbox.enterSelection();
    EXPECT_TRUE(home.isInboxSelecting());
    EXPECT_EQ(home.floatingButton(), HomeController::FloatingButton::None);
    inbox.exitSelection();
    EXPECT_FALSE(home.isInboxSelecting());
    EXPECT_EQ(home.floatingButton(), shown);
}

TEST_F(HomeTest, ALanguageChangeRelabelsEveryTabAtOnce)
{
    ASSERT_NE(h.window(), nullptr);
    h.window()->resize(900, 680);
    // Waits for all five entries first, so that the comparison after the change starts from a
    // complete layout.
    ASSERT_TRUE(waitUntil([&] { return destinations(h.window()).size() == 5; }));
    runTask(h.locales().setLocale(AppLocale::de));
    EXPECT_TRUE(waitUntil([&] {
        return destinations(h.window())
            == QStringList({"Posteingang", "Hochladen", "Geräte", "Einstellungen", "Info"});
    })) << destinations(h.window()).join(u',').toStdString();
    EXPECT_EQ(h.window()->title(), QStringLiteral("Parcelo"));
}

TEST_F(HomeTest, RightToLeftLanguagesMirrorAndReadSentencesRightToLeft)
{
    Texts &texts = h.ui().facade<Texts>();
    // Starts with Latin letters, which would make the paragraph left-to-right by its first strong
    // character. The right-to-left mark U+200F expected in front later turns that around.
    const QString notice = QStringLiteral("Box: Upload started");
    EXPECT_FALSE(texts.isRtl());
    EXPECT_EQ(texts.paragraph(notice), notice);
    runTask(h.locales().setLocale(AppLocale::ar));
    ASSERT_TRUE(waitUntil([&] { return texts.isRtl(); }));
    // A sentence that starts with a Latin device name still reads as an Arabic paragraph.
    EXPECT_EQ(texts.paragraph(notice), QChar(0x200F) + notice);
    // Empty text gets no mark, so it still counts as empty.
    EXPECT_EQ(texts.paragraph(QString()), QString());
}

// Settings and About from the compact layout's drawer are pages of their own: Settings under
// its title, About under a bar that holds only the back button. Both keep their names for a
// screen reader.
TEST_F(HomeTest, DrawerPagesSettingsWithItsTitleAboutWithoutOne)
{
    ASSERT_NE(h.window(), nullptr);
    h.window()->resize(600, 800);
    HomeController &home = h.ui().facade<HomeController>();
    ASSERT_TRUE(waitUntil([&] { return home.isMounted(); }));
    const struct
    {
        HomeTab tab;
        QString title, name;
    } cases[] = {
        {HomeTab::settings, QStringLiteral("Settings"), QStringLiteral("Settings")},
        {HomeTab::about, QString(), QStringLiteral("About")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        home.selectDestination(int(c.tab), true);
        QQuickItem *page = h.topRouteItem();
        ASSERT_NE(page, nullptr);
        // The accessible name belongs to the route, not to the page item, so it is read from the
        // last route view.
        QObject *route = h.navigator().routeViews().constLast();
        EXPECT_EQ(route->property("accessibleName").toString().toStdString(), c.name.toStdString());
        // The bar, 56 px high: the back button and the title it shows.
        QQuickItem *back = UiHarness::findItem(page, [](QQuickItem *item) {
            // The button is recognised by its English tooltip, so the test relies on the language
            // it starts in.
            return item->isVisible() && item->property("tooltip").toString() == u"Close";
        });
        ASSERT_NE(back, nullptr);
        QQuickItem *bar = back->parentItem();
        EXPECT_EQ(bar->height(), 56);
        // Collects the text of every visible neighbour of the back button, so any stray label in
        // About's bar makes it differ from the empty title.
        QString shown;
        for (QQuickItem *item : bar->childItems()) {
            if (item != back && item->isVisible())
                shown += item->property("text").toString();
        }
        EXPECT_EQ(shown.toStdString(), c.title.toStdString());
        h.navigator().maybePop();
        // The page must be gone before the next round, or topRouteItem() could still return the
        // previous one.
        ASSERT_TRUE(waitUntil([&] { return h.navigator().depth() == 0; }));
    }
}

} // namespace
