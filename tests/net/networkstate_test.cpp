/*
 * Drives NetworkStateService with a fake interface list, a fake connectivity monitor and a virtual
 * clock, so no test depends on the machine's real network or on real time. The static address
 * helpers are checked first through tables of inputs. The fixture tests then set the fakes,
 * dispatch a refresh or reload action, and compare the published state, the listener count and the
 * number of interface reads. Connectivity events count only after a first refresh, so tests that
 * fire them dispatch one beforehand, except where the missing refresh is the point.
 */
#include "net/network/networkstateservice.h"
#include "networkstatefakes.h"
#include "testutil.h"

#include <gtest/gtest.h>
#include <optional>

using namespace parcelo;
using namespace parcelo::test;
using namespace std::chrono_literals;

namespace {

class NetworkStateTest : public ::testing::Test
{
protected:
    NetworkStateTest()
    {
        auto interfaces = std::make_unique<FakeInterfaceProvider>();
        // The raw pointers are taken before the move hands both fakes to the service. They stay
        // valid only as long as the service lives.
        provider = interfaces.get();
        auto connectivity = std::make_unique<FakeConnectivityMonitor>();
        monitor = connectivity.get();
        service = std::make_unique<NetworkStateService>(
            std::move(interfaces), std::move(connectivity), clock);
        service->addListener([this](const NetworkState &, const NetworkState &) { ++told; });
    }

    // Declared before the service, so it is destroyed after the service that was built with it.
    FakeClock clock;
    FakeInterfaceProvider *provider = nullptr;
    FakeConnectivityMonitor *monitor = nullptr;
    std::unique_ptr<NetworkStateService> service;
    int told = 0;
};

TEST(NetworkAddressOrderTest, OrdersByPreferenceThenDotOne)
{
    struct Case
    {
        const char *name;
        QStringList addresses;
        std::optional<QString> preferred;
        QStringList expected;
    };
    const Case cases[] = {
        {"preferred first", {"10.0.0.5", "192.168.1.20", "192.168.1.1"}, "192.168.1.20",
            {"192.168.1.20", "10.0.0.5", "192.168.1.1"}},
        {"preferred ending in .1 gets no head start", {"192.168.1.1", "10.0.0.5"}, "192.168.1.1",
            {"10.0.0.5", "192.168.1.1"}},
        {"preferred ending in .1 leads the .1 group", {"10.0.0.1", "10.0.0.5"}, "192.168.1.1",
            {"10.0.0.5", "192.168.1.1", "10.0.0.1"}},
        {"no preferred", {"192.168.0.1", "10.0.0.5"}, std::nullopt, {"10.0.0.5", "192.168.0.1"}},
        {"no preferred keeps duplicates", {"10.0.0.5", "10.0.0.1", "10.0.0.5"}, std::nullopt,
            {"10.0.0.5", "10.0.0.5", "10.0.0.1"}},
        {"preferred drops repeats", {"10.0.0.5", "192.168.1.20", "10.0.0.5"}, "192.168.1.20",
            {"192.168.1.20", "10.0.0.5"}},
        {"preferred alone", {}, "192.168.1.20", {"192.168.1.20"}},
        {".11 and .21 are hosts", {"192.168.0.1", "192.168.0.11", "10.0.0.21"}, std::nullopt,
            {"192.168.0.11", "10.0.0.21", "192.168.0.1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NetworkStateService::orderLocalAddresses(c.addresses, c.preferred), c.expected);
    }
}

TEST(NetworkAddressOrderTest, KnowsThePrivateRanges)
{
    const QStringList privateAddresses {
        "10.0.0.0", "10.255.255.255", "172.16.0.1", "172.31.255.255", "192.168.0.1"};
    // The text must be a plain dotted quad: three or five parts, an octet of 256, a leading space
    // and the IPv4-mapped IPv6 form are all refused.
    const QStringList others {"172.15.255.255", "172.32.0.0", "192.169.0.1", "11.0.0.1",
        "127.0.0.1", "169.254.3.4", "100.64.1.2", "fd00::1", "::ffff:10.0.0.1", "10.0.0",
        "10.0.0.256", "10.0.0.1.2", "10.0.0.x", "", " 10.0.0.1"};
    for (const QString &a : privateAddresses)
        EXPECT_TRUE(NetworkStateService::isPrivateIpv4(a)) << a.toStdString();
    for (const QString &a : others)
        EXPECT_FALSE(NetworkStateService::isPrivateIpv4(a)) << a.toStdString();
}

TEST_F(NetworkStateTest, ReadsPrivateAddressesWithTheWifiAddressFirst)
{
    struct Case
    {
        const char *name;
        std::optional<QString> wifi;
        QStringList listed;
        bool failWifi;
        bool failInterfaces;
        QStringList expected;
    };
    // The two sources fail independently: when one throws, the addresses from the other still make
    // up the list, and the dispatch does not throw.
    const Case cases[] = {
        {"wifi first", "192.168.1.20", {"10.0.0.5", "192.168.1.20", "192.168.1.1"}, false, false,
            {"192.168.1.20", "10.0.0.5", "192.168.1.1"}},
        {"wifi only", "192.168.1.20", {}, false, false, {"192.168.1.20"}},
        {"nothing private", std::nullopt, {"127.0.0.1", "169.254.3.4", "100.64.1.2", "fe80::1"},
            false, false, {}},
        {"public wifi ignored", "100.64.1.2", {"10.0.0.5"}, false, false, {"10.0.0.5"}},
        {"wifi unreadable", std::nullopt, {"10.0.0.5"}, true, false, {"10.0.0.5"}},
        {"interfaces unreadable", "192.168.1.20", {"10.0.0.5"}, false, true, {"192.168.1.20"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One service runs through all the cases, so each reload must replace the previous result.
        // Without the clear, add would append a second eth0 to the old one.
        provider->list.clear();
        provider->add("eth0", c.listed);
        provider->wifi = c.wifi;
        provider->failWifi = c.failWifi;
        provider->failInterfaces = c.failInterfaces;
        const NetworkState state = service->dispatch(ReloadNetworkStateAction {});
        EXPECT_EQ(state.localIps, c.expected);
        EXPECT_TRUE(state.initialized);
        EXPECT_EQ(service->scanAddresses(), c.expected);
        // This machine's own addresses are every IPv4 one listed, private or not.
        QStringList ipv4;
        if (!c.failInterfaces) {
            // A colon marks IPv6, so the "nothing private" case expects three addresses here and
            // loses only fe80::1.
            for (const QString &a : c.listed)
                if (!a.contains(u':'))
                    ipv4 << a;
        }
        EXPECT_EQ(service->ownAddresses(), ipv4);
    }
}

TEST(NetworkAddressOrderTest, LocalNetworkAddressesArePrivateOrLinkLocal)
{
    for (const char *a :
        {"10.1.2.3", "172.20.0.1", "192.168.9.9", "169.254.0.1", "169.254.255.254"})
        EXPECT_TRUE(NetworkStateService::isLocalNetworkIpv4(QString::fromLatin1(a))) << a;
    for (const char *a : {"169.253.255.255", "169.255.0.1", "127.0.0.1", "100.64.1.2", "8.8.8.8",
             "fe80::1", "169.254.1"})
        EXPECT_FALSE(NetworkStateService::isLocalNetworkIpv4(QString::fromLatin1(a))) << a;
}

TEST_F(NetworkStateTest, TellsWatchersOnlyWhenTheListChanges)
{
    // The first read publishes even an empty list.
    service->dispatch(RefreshNetworkStateAction {});
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(service->state().initialized);
    EXPECT_TRUE(service->state().localIps.isEmpty());

    service->dispatch(RefreshNetworkStateAction {});
    // The second read finds the same empty list, so listeners hear nothing.
    EXPECT_EQ(told, 1);

    provider->add("eth0", {"10.0.0.5", "192.168.1.20"});
    service->dispatch(ReloadNetworkStateAction {});
    EXPECT_EQ(told, 2);

    // Same addresses, another order: a change.
    provider->list.clear();
    provider->add("eth0", {"192.168.1.20", "10.0.0.5"});
    service->dispatch(ReloadNetworkStateAction {});
    EXPECT_EQ(told, 3);
    // Four dispatches, yet the monitor was started once.
    EXPECT_EQ(monitor->startCalls, 1);
}

TEST_F(NetworkStateTest, DebouncesConnectivityEvents)
{
    service->dispatch(RefreshNetworkStateAction {});
    // The refresh reads the interfaces itself, so later reads are counted from here.
    const int readsAfterRefresh = provider->listCalls;

    monitor->fire({"wifi wlan0 192.168.1.20"});
    clock.advance(100ms);
    monitor->fire({"ethernet eth0 10.0.0.5"});
    clock.advance(100ms);
    monitor->fire({"ethernet eth0 10.0.0.5", "wifi wlan0 192.168.1.20"});
    // Each event restarts the wait. This is 599 ms after the first event but 399 ms after the
    // last, so nothing has been read; one more millisecond completes the 400 ms and gives one read
    // for three events.
    clock.advance(399ms);
    EXPECT_EQ(provider->listCalls, readsAfterRefresh);
    clock.advance(1ms);
    EXPECT_EQ(provider->listCalls, readsAfterRefresh + 1);

    // An event that repeats the previous links is dropped.
    monitor->fire({"ethernet eth0 10.0.0.5", "wifi wlan0 192.168.1.20"});
    clock.advance(1s);
    EXPECT_EQ(provider->listCalls, readsAfterRefresh + 1);
    // The dropped event must not leave a timer behind either.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(NetworkStateTest, IgnoresEventsBeforeTheFirstRefreshAndOnesThatMatchItsLinks)
{
    monitor->current = {"ethernet eth0 10.0.0.5"};
    monitor->fire({"ethernet eth0 10.0.0.9"});
    clock.advance(1s);
    EXPECT_EQ(provider->listCalls, 0);

    monitor->current = {"ethernet eth0 10.0.0.5"};
    service->dispatch(RefreshNetworkStateAction {});
    monitor->fire({"ethernet eth0 10.0.0.5"});
    clock.advance(1s);
    // The single read is the refresh itself; the event matched the links known from it.
    EXPECT_EQ(provider->listCalls, 1);
}

} // namespace
