#pragma once

#include "core/records/hometab.h"
#include "core/state/statenotifier.h"

namespace parcelo {

struct SetHomeTab
{
    HomeTab tab;
};

// The home screen's current tab (initially send). Other screens watch it, e.g. the Inbox
// marks its entries only while it is shown.
class HomeTabNotifier : public StateNotifier<HomeTab>
{
public:
    HomeTabNotifier()
        : StateNotifier<HomeTab>(kInitialHomeTab)
    {
    }

    void dispatch(SetHomeTab action) { setState(action.tab); }
};

} // namespace parcelo
