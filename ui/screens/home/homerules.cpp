/*
 * Two decisions for the home screen, each worked out from its arguments alone: which floating
 * button a tab shows, and what choosing a destination does.
 */
#include "ui/screens/home/homerules.h"

namespace parcelo {

HomeFloatingButton floatingButtonFor(HomeTab tab, bool gridView, bool inboxSelecting)
{
    switch (tab) {
    case HomeTab::send:
        return HomeFloatingButton::QuickOptions;
    case HomeTab::inbox:
        if (inboxSelecting)
            return HomeFloatingButton::None;
        return gridView ? HomeFloatingButton::ShowList : HomeFloatingButton::ShowGrid;
    case HomeTab::devices:
        return HomeFloatingButton::AddDevice;
    case HomeTab::settings:
    case HomeTab::about:
        break;
    }
    return HomeFloatingButton::None;
}

DestinationAction destinationAction(int index, bool fromDrawer)
{
    // Tested first, so index 5 opens the sheet from the drawer as well as from the side panel.
    if (index > int(HomeTab::about))
        return DestinationAction::showServerErrorSheet;
    if (!fromDrawer || index <= int(HomeTab::devices))
        return DestinationAction::selectTab;
    // Only the drawer gets here, with Settings or About.
    return index == int(HomeTab::settings) ? DestinationAction::pushSettingsPage
                                           : DestinationAction::pushAboutPage;
}

} // namespace parcelo
