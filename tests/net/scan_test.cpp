/*
 * Checks how nearby devices are searched for, from parsing an address range up to whole smart
 * scans, quick scans and discovery restarts. The fixture runs the real registry and discovery
 * services on fake clients, multicast, mDNS, settings and clock: discovery decides which scans to
 * run, the registry sends the probes and lists whoever answers. Tests prepare the fakes, run a
 * coroutine to its end and then compare the recorded calls with the registry's state. To look at a
 * scan halfway, a test holds a fake at a gate and releases it repeatedly until the task is ready.
 */
#include "core/log/networklogservice.h"
#include "nearbyfakes.h"
#include "net/discovery/discoveryservice.h"
#include "net/discovery/iprange.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/nearby/nearbylimits.h"
#include "networkstatefakes.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;
using namespace std::chrono_literals;

namespace {

const QString kA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString kB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");

QString ip(int last)
{
    return QStringLiteral("192.168.1.%1").arg(last);
}

// Dereferences the result without a check, so it may only be given literals that parse.
quint32 v4(const char *text)
{
    return *ipv4ToInt(QString::fromLatin1(text));
}

// Each case sets exactly one of range and refusal.
struct RangeCase
{
    const char *text;
    std::optional<IpRange> range;
    std::optional<IpRangeRefusal> refusal;
};

TEST(IpRangeTest, ParsesShortAndFullRangesAndRefusesTheRest)
{
    const RangeCase cases[] = {
        {"192.168.1.10-20", IpRange {v4("192.168.1.10"), v4("192.168.1.20")}, {}},
        {" 192.168.1.10 - 20 ", IpRange {v4("192.168.1.10"), v4("192.168.1.20")}, {}},
        {"192.168.1.10-192.168.2.5", IpRange {v4("192.168.1.10"), v4("192.168.2.5")}, {}},
        {"192.168.1.7-7", IpRange {v4("192.168.1.7"), v4("192.168.1.7")}, {}},
        {"10.0.0.0-10.0.255.255", IpRange {v4("10.0.0.0"), v4("10.0.255.255")}, {}},
        {"192.168.1.20-10", {}, IpRangeRefusal::Reversed},
        {"192.168.1.10", {}, IpRangeRefusal::Malformed},
        {"192.168.1.10-20-30", {}, IpRangeRefusal::Malformed},
        {"192.168.1-20", {}, IpRangeRefusal::Malformed},
        {"192.168.1.x-20", {}, IpRangeRefusal::Malformed},
        {"192.168.1.10-2x", {}, IpRangeRefusal::Malformed},
        {"192.168.1.10-192.168.2", {}, IpRangeRefusal::Malformed},
        {"", {}, IpRangeRefusal::Malformed},
        // Octets beyond a byte would wrap into unrelated addresses (".10-300" into .44).
        {"192.168.1.10-300", {}, IpRangeRefusal::OctetOutOfRange},
        {"192.168.1.300-310", {}, IpRangeRefusal::OctetOutOfRange},
        {"192.168.1.10-192.168.256.1", {}, IpRangeRefusal::OctetOutOfRange},
        // At most a /16's worth of addresses.
        {"10.0.0.0-10.1.0.0", {}, IpRangeRefusal::TooLarge},
        {"0.0.0.0-255.255.255.255", {}, IpRangeRefusal::TooLarge},
    };
    for (const RangeCase &c : cases) {
        IpRangeRefusal refusal = IpRangeRefusal::Malformed;
        const auto range = parseIpRange(QString::fromLatin1(c.text), &refusal);
        EXPECT_EQ(range, c.range) << c.text;
        if (c.refusal)
            EXPECT_EQ(refusal, *c.refusal) << c.text;
    }
    EXPECT_EQ(intToIpv4(v4("192.168.2.5")), QStringLiteral("192.168.2.5"));
    // The conversion does not check octets but carries them over: 300 is 256 + 44, so the third
    // octet rises to 4 and the last becomes 44. This is why the range parser has to refuse such
    // octets itself.
    EXPECT_EQ(ipv4ToInt(QStringLiteral("1.2.3.300")), v4("1.2.4.44"));
}

// The expected values are 256 divided by the number of networks, rounded down and kept between 1
// and 85. Two networks would get 128 each but are capped at 85, five get 51, and 300 still get one
// each.
TEST(ScanLimitsTest, NetworksScannedSideBySideShareAboutTwoHundredFiftySixProbes)
{
    const std::pair<int, int> cases[]
        = {{1, 85}, {2, 85}, {3, 85}, {4, 64}, {5, 51}, {16, 16}, {256, 1}, {300, 1}};
    for (const auto &[networks, limit] : cases)
        EXPECT_EQ(subnetProbeLimit(networks), limit) << networks << " networks";
}

TEST(ScanLimitsTest, OneAddressPerSubnetKeepsTheFirstOfEachNetwork)
{
    EXPECT_EQ(oneAddressPerSubnet({QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5"),
                  QStringLiteral("192.168.1.1"), QStringLiteral("10.0.1.5")}),
        (QStringList {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5"),
            QStringLiteral("10.0.1.5")}));
}

class ScanTest : public ::testing::Test
{
protected:
    ScanTest()
    {
        // The registry has to exist first, because discovery takes a plain pointer to it.
        // Discovery is declared last in the fixture and so is destroyed before the registry it
        // points to.
        registry = std::make_unique<NearbyDevicesService>(NearbyDevicesService::Dependencies {
            &client, &multicast, &environment, &networkLog, &paired, &clock});
        // Settings, server port and scan addresses are passed as functions that read the fixture's
        // fields when called, so a test can change them after construction, even between two
        // scans.
        discovery = std::make_unique<DiscoveryService>(
            DiscoveryService::Dependencies {registry.get(), &mdns, &paired, &networkLog,
                [this] {
                    if (settingsFail)
                        throw std::runtime_error("settings unreadable");
                    return settings;
                },
                [this] { return serverPort; }, [this] { return scanAddresses; }, &clock});
    }

    QStringList lines() const
    {
        QStringList out;
        for (const LogEntry &entry : *networkLog.state())
            out.append(entry.log);
        return out;
    }
    bool listed(const QString &address) const
    {
        return registry->state().devices.contains(address);
    }

    // Runs a scan that waits 750 ms for answers to its announcements in virtual time.
    void runSmartScan(bool afterRestart = false, bool forceRefresh = false)
    {
        // The clock is moved on every poll, not once, because the wait for answers may begin only
        // after earlier steps of the scan; an advance made before that would not count towards it.
        // The final runTask collects the finished task, so an exception in the scan is not lost.
        auto scan = discovery->smartScan(afterRestart, forceRefresh);
        ASSERT_TRUE(waitUntil([&] {
            clock.advance(kAnnouncementAnswerWait);
            return scan.isReady();
        }));
        runTask(std::move(scan));
    }

    FakeClock clock;
    FakeProbeClient client;
    FakeMulticast multicast;
    FakeMdns mdns;
    FakeNearbyEnvironment environment;
    FakePairedDevices paired;
    NetworkLogService networkLog;
    SettingsState settings;
    bool settingsFail = false;
    // Empty stands for a server that is not running, in which case scans must do nothing.
    std::optional<int> serverPort = 41284;
    QStringList scanAddresses {QStringLiteral("192.168.1.20")};
    std::unique_ptr<NearbyDevicesService> registry;
    std::unique_ptr<DiscoveryService> discovery;
};

TEST_F(ScanTest, RangeScanSkipsNetworkAndBroadcastAddressesExcludedAndListedOnes)
{
    client.peers.insert(ip(253), peer(ip(253), kA));
    registry->registerDevice(peer(QStringLiteral("192.168.2.2"), kB));

    EXPECT_TRUE(runTask(registry->scanConfiguredRange(
        {QStringLiteral("192.168.2.3")}, 41284, QStringLiteral("192.168.1.252-192.168.2.4"))));
    // Sorted because probes run side by side and their order is not part of what is tested.
    client.infoCalls.sort();
    EXPECT_EQ(client.infoCalls,
        (QStringList {ip(252), ip(253), ip(254), QStringLiteral("192.168.2.1"),
            QStringLiteral("192.168.2.4")}));
    EXPECT_TRUE(listed(ip(253)));

    // False means that nothing was asked. This range consists only of a broadcast and a network
    // address; the next one is too large, and that is logged with its reason.
    client.infoCalls.clear();
    EXPECT_FALSE(runTask(
        registry->scanConfiguredRange({}, 41284, QStringLiteral("192.168.1.255-192.168.2.0"))));
    EXPECT_FALSE(
        runTask(registry->scanConfiguredRange({}, 41284, QStringLiteral("10.0.0.0-10.1.0.0"))));
    EXPECT_TRUE(client.infoCalls.isEmpty());
    EXPECT_EQ(lines().last(),
        QStringLiteral("[Scan] Ignored IP range 10.0.0.0-10.1.0.0: more than 65536 addresses"));
}

// Holding the probes open makes the limit visible: exactly 40 are in flight before the first one
// is let go. The own address also marks the network as being scanned, which is what turns the
// second scan away.
TEST_F(ScanTest, SubnetScanProbesTheNetworkWithinItsLimitAndSkipsWhatIsKnown)
{
    client.peers.insert(ip(77), peer(ip(77), kA));
    registry->registerDevice(peer(ip(5), kB));
    client.hold = true;

    auto scan = registry->scanSubnet({ip(6)}, ip(20), 41284, 40);
    EXPECT_TRUE(registry->state().runningIps.contains(ip(20)));
    EXPECT_EQ(client.inFlight, 40);
    // A second scan of the same network is refused while the first runs.
    runTask(registry->scanSubnet({}, ip(20), 41284));
    EXPECT_EQ(client.inFlight, 40);

    // Released on every poll, since a probe beyond the first 40 starts only when an earlier one
    // has finished.
    ASSERT_TRUE(waitUntil([&] {
        client.gate.release();
        return scan.isReady();
    }));
    runTask(std::move(scan));
    EXPECT_EQ(client.maxInFlight, 40);
    // Of the hosts 1 to 254, the own .20, the excluded .6 and the listed .5 are left out, which
    // makes 251 probes.
    EXPECT_EQ(client.infoCalls.size(), 254 - 3)
        << "not the own, the excluded or the listed address";
    EXPECT_FALSE(client.infoCalls.contains(ip(20)));
    EXPECT_TRUE(listed(ip(77)));
    EXPECT_TRUE(registry->state().runningIps.isEmpty());
}

// With all 254 hosts excluded the scan still sends one probe, to its own address, and clears its
// running mark afterwards.
TEST_F(ScanTest, SubnetWithNothingLeftToAskProbesOnlyTheOwnAddress)
{
    QStringList excluded;
    for (int last = 1; last <= 254; ++last)
        excluded.append(ip(last));
    runTask(registry->scanSubnet(excluded, ip(20), 41284));
    EXPECT_EQ(client.infoCalls, QStringList {ip(20)});
    EXPECT_TRUE(registry->state().runningIps.isEmpty());
}

// Four paired devices lead to two probes: the second shares the address of the first, and the
// fourth is already listed at its stored address.
TEST_F(ScanTest, PairedDevicesAreProbedOncePerStoredAddressUnlessAlreadyListed)
{
    paired.add(kA, ip(30));
    paired.add(kB, ip(30)); // shares the first one's address: not asked there
    paired.add(QString(40, u'c'), ip(31));
    paired.add(QString(40, u'd'), ip(32));
    registry->registerDevice(peer(ip(32), QString(40, u'd')));
    client.peers.insert(ip(30), peer(ip(30), kA));

    runTask(registry->probeFavorites(paired.devices));
    EXPECT_EQ(client.infoCalls, (QStringList {ip(30), ip(31)}));
    EXPECT_TRUE(listed(ip(30)));
}

TEST_F(ScanTest, RefreshDropsSilentDevicesAndIsThrottledUnlessForced)
{
    client.peers.insert(ip(30), peer(ip(30), kA));
    registry->registerDevice(peer(ip(30), kA));
    registry->registerDevice(peer(ip(31), kB));

    runTask(registry->refreshKnownDevices());
    EXPECT_EQ(client.infoCalls.size(), 2);
    EXPECT_TRUE(listed(ip(30)));
    EXPECT_FALSE(listed(ip(31))) << "one failed refresh probe is enough";

    // 19 s after the last refresh is still too early, so the count stays at 2. The forced refresh
    // ignores the interval and adds one probe, for the single device that is left.
    clock.advance(19s);
    runTask(registry->refreshKnownDevices());
    EXPECT_EQ(client.infoCalls.size(), 2);
    runTask(registry->refreshKnownDevices(/*force=*/true));
    EXPECT_EQ(client.infoCalls.size(), 3);
}

// In an announcement the first value says whether it is forced and the second whether it is sent
// as a burst. After a restart both are set, and neither the listed device nor the network is
// probed.
TEST_F(ScanTest, SmartScanAfterRestartAnnouncesWithForceAndProbesNoNetwork)
{
    registry->registerDevice(peer(ip(30), kA));
    runSmartScan(/*afterRestart=*/true);
    EXPECT_TRUE(client.infoCalls.isEmpty()) << "no refresh and no /24 scan";
    EXPECT_EQ(mdns.calls, QStringList {QStringLiteral("browse")});
    EXPECT_EQ(multicast.announcements, (QList<Announcement> {{true, true}}));
    EXPECT_FALSE(registry->state().scanningNow);
}

TEST_F(ScanTest, SmartScanProbesPairedDevicesThenTheRangeInPlaceOfTheNetworks)
{
    settings.scanIpRange = QStringLiteral("192.168.1.100-102");
    paired.add(kA, ip(30));
    bool sawScanning = false;
    // The flag is cleared again by the end of the scan, so a listener has to catch it while it is
    // set; the |= keeps it once it has been seen.
    registry->addListener([&](const auto &, const auto &next) { sawScanning |= next.scanningNow; });

    runSmartScan();
    EXPECT_TRUE(sawScanning);
    EXPECT_FALSE(registry->state().scanningNow);
    // Order counts here: the paired device comes first, then the three addresses of the range. No
    // other host of the network is asked, so the range really replaces the network scan.
    EXPECT_EQ(client.infoCalls, (QStringList {ip(30), ip(100), ip(101), ip(102)}));
    EXPECT_EQ(multicast.announcements, (QList<Announcement> {{false, true}}));
}

// The range holds only .255 and .0, so its scan asks nobody and the network is scanned instead:
// 254 hosts less the own address make 253.
TEST_F(ScanTest, RangeWithNothingToAskLeavesTheNetworksToBeScanned)
{
    settings.scanIpRange = QStringLiteral("192.168.1.255-192.168.2.0");
    runSmartScan();
    EXPECT_EQ(client.infoCalls.size(), 253) << "the /24 network of the scan address";
}

TEST_F(ScanTest, ScansDoNothingWithoutAServerOrWhileASmartScanRuns)
{
    registry->registerDevice(peer(ip(30), kA));
    serverPort.reset();
    runTask(discovery->quickScan(true));
    runTask(discovery->smartScan());
    serverPort = 41284;
    // Stands in for a smart scan in progress. The server port is back by now, so this flag alone
    // must stop the two scans.
    registry->setScanning(true);
    runTask(discovery->quickScan(true));
    runTask(discovery->refreshNearby());
    EXPECT_TRUE(client.infoCalls.isEmpty());
    EXPECT_TRUE(multicast.announcements.isEmpty());
}

// Both quick scans announce without a burst. Only the full one probes the paired device and forces
// its announcement.
TEST_F(ScanTest, QuickScanAnnouncesOnceWithoutBurstForcedOnlyWhenFull)
{
    paired.add(kA, ip(30));
    runTask(discovery->quickScan());
    EXPECT_TRUE(client.infoCalls.isEmpty()) << "paired devices only in a full quick scan";
    runTask(discovery->quickScan(/*full=*/true));
    EXPECT_EQ(client.infoCalls, QStringList {ip(30)});
    EXPECT_EQ(multicast.announcements, (QList<Announcement> {{false, false}, {true, false}}));
}

// Neither scan lets the exception out: each logs it under its own name. The scanning flag must be
// cleared on this path too, because a flag left set would block later scans.
TEST_F(ScanTest, FailedScansAreLoggedAndClearTheScanningFlag)
{
    settingsFail = true;
    runTask(discovery->smartScan(/*afterRestart=*/true));
    EXPECT_FALSE(registry->state().scanningNow);
    runTask(discovery->quickScan());
    EXPECT_EQ(lines(),
        (QStringList {QStringLiteral("[Scan] Smart scan failed: settings unreadable"),
            QStringLiteral("[Scan] Quick scan failed: settings unreadable")}));
}

// The first request starts at once and is held while stopping the advertisement. The four that
// arrive meanwhile share one further run, so five requests make two runs, and all five callers
// wait until their run is over.
TEST_F(ScanTest, RestartRequestsWhileOneRunsFoldIntoOneMoreRun)
{
    mdns.holdStop = true;
    std::vector<QCoro::Task<>> waiting;
    for (int i = 0; i < 5; ++i)
        waiting.push_back(discovery->restartDiscovery());
    EXPECT_EQ(mdns.calls.count(QStringLiteral("stopAdvertising")), 1);

    ASSERT_TRUE(waitUntil([&] {
        mdns.gate.release();
        return std::all_of(
            waiting.begin(), waiting.end(), [](const auto &t) { return t.isReady(); });
    }));
    for (auto &task : waiting)
        runTask(std::move(task));
    EXPECT_EQ(mdns.calls.count(QStringLiteral("stopAdvertising")), 2);
    EXPECT_EQ(multicast.restarts, 2);
    EXPECT_EQ(mdns.calls.count(QStringLiteral("advertise:41284")), 2);
}

// When a newer request is pending, the failure of the current run is dropped, as the next run
// replaces its result. Both callers therefore end without an exception.
TEST_F(ScanTest, OnlyAFailureOfTheLastRestartReachesTheCallers)
{
    mdns.holdStop = true;
    mdns.failStop = true;
    auto first = discovery->restartDiscovery();
    auto second = discovery->restartDiscovery();
    mdns.gate.release(); // the first run fails, but a newer request is pending
    mdns.failStop = false;
    ASSERT_TRUE(waitUntil([&] {
        mdns.gate.release();
        return first.isReady() && second.isReady();
    }));
    EXPECT_NO_THROW(runTask(std::move(first)));
    EXPECT_NO_THROW(runTask(std::move(second)));

    // With no other request pending there is no later run to make up for the failure, so it
    // reaches the caller.
    mdns.failStop = true;
    mdns.holdStop = false;
    EXPECT_THROW(runTask(discovery->restartDiscovery()), std::runtime_error);
}

// With both switches off the restart only takes things down: the multicast listener is stopped and
// not restarted, and mDNS neither advertises nor browses. Known devices are then refreshed by
// direct probes.
TEST_F(ScanTest, RestartWithMulticastOffStopsTheListenerAndRefreshesKnownDevices)
{
    environment.multicastEnabled = false;
    settings.mdnsScan = false;
    registry->registerDevice(peer(ip(30), kA));
    runTask(discovery->restartDiscovery());
    EXPECT_EQ(multicast.stops, 1);
    EXPECT_EQ(multicast.restarts, 0);
    EXPECT_EQ(client.infoCalls, QStringList {ip(30)});
    EXPECT_EQ(mdns.calls,
        (QStringList {QStringLiteral("stopAdvertising"), QStringLiteral("stopBrowsing")}));
}

} // namespace
