#include "tests/ui/support/uitestkit.h"
#include "ui/screens/home/homecontroller.h"
#include "ui/shell/theme/theme.h"

#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

const char *const kAppRoot = "import Parcelo.Screens\nAppRoot { visible: true }\n";

// The hint of the Send tab's hidden part runs over several lines 1.6 times its 12 px font
// apart: 19.2 px, not 1.6 times the font's own line spacing.
TEST(SendPage, TheHiddenPartsHintLinesAreOnePointSixFontSizesApart)
{
    TestSettings stored;
    UiServices services;
    services.settings = stored.settings.get();
    services.persistence = stored.persistence;
    UiHarness h(services, kAppRoot);
    ASSERT_NE(h.window(), nullptr);
    h.window()->resize(900, 680);
    HomeController &home = h.ui().facade<HomeController>();
    ASSERT_TRUE(waitUntil([&] { return home.isMounted(); }));
    home.selectTab(int(HomeTab::send));

    QQuickItem *showMore = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        showMore = UiHarness::findItem(h.window()->contentItem(), [](QQuickItem *item) {
            return item->isVisible() && item->objectName() == u"showMore";
        });
        return showMore != nullptr;
    }));
    // The list settles after the tab appears (the placeholder's slot, the scroll): a click
    // that landed before the button was in place is given again.
    QQuickItem *page = UiHarness::findItem(h.window()->contentItem(),
        [](QQuickItem *item) { return item->property("showHiddenDevices").isValid(); });
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        if (!page->property("showHiddenDevices").toBool())
            h.click(showMore);
        return page->property("showHiddenDevices").toBool();
    }));
    QQuickItem *hint = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        hint = UiHarness::findItem(h.window()->contentItem(), [](QQuickItem *item) {
            return item->isVisible()
                && item->property("text").toString().startsWith(u"Filtered and hidden devices");
        });
        return hint != nullptr;
    }));
    const Theme &theme = h.ui().facade<Theme>();
    ASSERT_EQ(theme.bodySmall().pixelSize(), 12);
    const int lines = hint->property("lineCount").toInt();
    ASSERT_GE(lines, 2);
    EXPECT_NEAR(hint->property("contentHeight").toReal() / lines, 19.2, 0.5);
}

} // namespace
