/*
 * Checks the decisions behind the home screen's navigation: when a tab change calls for a quick
 * scan, which floating button a tab shows, and what choosing a destination does. The functions
 * take plain values and no screen is built, so a row of inputs and its expected result is a whole
 * test case.
 */
#include "ui/screens/home/homerules.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

TEST(HomeRulesTest, QuickScanOnlyWhenSendIsEnteredFromAnotherTab)
{
    EXPECT_TRUE(isQuickScanDue(HomeTab::inbox, HomeTab::send));
    EXPECT_TRUE(isQuickScanDue(HomeTab::about, HomeTab::send));
    EXPECT_FALSE(isQuickScanDue(HomeTab::send, HomeTab::send));
    EXPECT_FALSE(isQuickScanDue(HomeTab::send, HomeTab::devices));
    EXPECT_FALSE(isQuickScanDue(HomeTab::inbox, HomeTab::devices));
}

TEST(HomeRulesTest, FloatingButtonOfEachTab)
{
    using B = HomeFloatingButton;
    const struct
    {
        // On the inbox the button offers the other view, so grid view gives ShowList; selecting
        // takes it away there, while devices keeps AddDevice.
        HomeTab tab;
        bool gridView;
        bool selecting;
        B button;
    } cases[] = {
        {HomeTab::send, true, false, B::QuickOptions},
        {HomeTab::inbox, true, false, B::ShowList},
        {HomeTab::inbox, false, false, B::ShowGrid},
        {HomeTab::inbox, true, true, B::None},
        {HomeTab::devices, true, true, B::AddDevice},
        {HomeTab::settings, true, false, B::None},
        {HomeTab::about, false, false, B::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(floatingButtonFor(c.tab, c.gridView, c.selecting), c.button) << int(c.tab);
}

TEST(HomeRulesTest, DestinationsOfPanelAndDrawer)
{
    using A = DestinationAction;
    const struct
    {
        // The same index can act differently by source: 3 and 4 select a tab from the panel but
        // push a page from the drawer.
        int index;
        bool fromDrawer;
        A action;
    } cases[] = {
        {0, false, A::selectTab},
        {3, false, A::selectTab},
        {4, false, A::selectTab},
        {5, false, A::showServerErrorSheet},
        {2, true, A::selectTab},
        {3, true, A::pushSettingsPage},
        {4, true, A::pushAboutPage},
    };
    for (const auto &c : cases)
        EXPECT_EQ(destinationAction(c.index, c.fromDrawer), c.action)
            << c.index << (c.fromDrawer ? " drawer" : " panel");
}

} // namespace
