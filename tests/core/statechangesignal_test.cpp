// The Qt signal for a service's state: told exactly when the service's watchers are, and
// safe whichever of the two goes first.
#include "core/state/statechangesignal.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace parcelo;

namespace {

template <typename S> class Service : public StateNotifier<S>
{
public:
    using StateNotifier<S>::StateNotifier;
    void set(S next) { this->setState(std::move(next)); }
};

} // namespace

TEST(StateChangeSignal, EmitsOnceForEachStateThatDiffers)
{
    Service<int> service(1);
    StateChangeSignal signal(service);
    QSignalSpy spy(&signal, &StateChangeSignal::changed);
    int seenByOtherWatcher = 0;
    service.addListener([&](const int &, const int &) { ++seenByOtherWatcher; });

    service.set(1); // the same state: nobody is told
    EXPECT_EQ(spy.count(), 0);
    service.set(2);
    EXPECT_EQ(spy.count(), 1) << "emitted at once, not from the event loop";
    service.set(3);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(seenByOtherWatcher, 2);
}

TEST(StateChangeSignal, ListStatesAreToldOfEveryReplacement)
{
    using List = std::shared_ptr<const std::vector<int>>;
    Service<List> service(std::make_shared<const std::vector<int>>());
    StateChangeSignal signal(service);
    QSignalSpy spy(&signal, &StateChangeSignal::changed);
    service.set(std::make_shared<const std::vector<int>>());
    service.set(std::make_shared<const std::vector<int>>());
    EXPECT_EQ(spy.count(), 2);
}

TEST(StateChangeSignal, EitherSideMayGoFirst)
{
    Service<int> service(0);
    {
        StateChangeSignal gone(service);
    }
    StateChangeSignal kept(service);
    QSignalSpy spy(&kept, &StateChangeSignal::changed);
    service.set(1); // the first signal has unsubscribed: nothing reaches a dead object
    EXPECT_EQ(spy.count(), 1);

    auto shortLived = std::make_unique<Service<int>>(0);
    auto outliving = std::make_unique<StateChangeSignal>(*shortLived);
    shortLived.reset();
    outliving.reset(); // does not touch the service that is gone
}
