#pragma once

#include "core/records/hometab.h"

namespace parcelo {

// The floating button of a tab.
enum class HomeFloatingButton { None, QuickOptions, ShowList, ShowGrid, AddDevice };

// Send: quick options; Inbox: the view it switches to (none while it selects entries);
// Devices: add a device; Settings and About: none.
HomeFloatingButton floatingButtonFor(HomeTab tab, bool gridView, bool inboxSelecting);

// Entering the Send tab from another tab scans for peers.
constexpr bool isQuickScanDue(HomeTab current, HomeTab next)
{
    return next == HomeTab::send && current != HomeTab::send;
}

// What choosing a navigation destination does.
enum class DestinationAction { selectTab, pushSettingsPage, pushAboutPage, showServerErrorSheet };

// Index 0 to 4: the tabs, 5: the server-error entry. The side panel switches tabs; the
// drawer (compact layout) switches only the first three and opens Settings and About as
// pages of their own.
DestinationAction destinationAction(int index, bool fromDrawer);

} // namespace parcelo
