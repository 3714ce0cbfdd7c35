/*
 * Checks which nearby devices the registry lists, when it asks them again, when it drops them and
 * which addresses it refuses to contact. Each test gets a registry wired to fakes it can steer: it
 * registers or marks devices, moves the virtual clock, and then reads the listing, the recorded
 * probes and the network log. Heartbeat passes run as coroutines, so a test must wait until none
 * is running before it asserts on their outcome. The last two tests measure how many HELLOs follow
 * from many announcements at once.
 */
#include "core/log/networklogservice.h"
#include "nearbyfakes.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/nearby/serverpeerregistry.h"
#include "networkstatefakes.h"
#include "testutil.h"

#include <gtest/gtest.h>
#include <string>

using namespace parcelo;
using namespace parcelo::test;
using namespace std::chrono_literals;

namespace {

// Forty characters each, in lower case, so that toUpper() gives a different text for the same
// fingerprint.
const QString kA = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString kB = QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
const QString kC = QStringLiteral("cccccccccccccccccccccccccccccccccccccccc");

QString ip(int last)
{
    return QStringLiteral("192.168.1.%1").arg(last);
}

class NearbyRegistryTest : public ::testing::Test
{
protected:
    NearbyRegistryTest()
    {
        // The registry gets plain pointers to the fixture's members, which must all outlive it.
        registry = std::make_unique<NearbyDevicesService>(NearbyDevicesService::Dependencies {
            &client, &multicast, &environment, &networkLog, &paired, &clock});
        // Counts notifications, so a test can show that a repeated registration notifies nobody.
        registry->addListener([this](const auto &, const auto &) { ++changes; });
    }

    QStringList lines() const
    {
        QStringList out;
        for (const LogEntry &entry : *networkLog.state())
            out.append(entry.log);
        return out;
    }
    QStringList addresses() const { return registry->state().devices.keys(); }
    bool listed(const QString &address) const
    {
        return registry->state().devices.contains(address);
    }

    // Moves virtual time and lets a heartbeat pass that it started run to its end.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        // A failed ASSERT here returns from advance() only. The calling test goes on and may fail
        // again further down.
        ASSERT_TRUE(waitUntil([this] { return !registry->isHeartbeatRunning(); }));
    }
    // Waits for the heartbeat after every 15 s step, so no pass is still running when time moves
    // again. The total is rounded up to whole steps: 700 s takes 47 steps and ends at 705 s.
    void advanceInTicks(std::chrono::seconds total)
    {
        for (auto done = 0s; done < total; done += 15s)
            advance(15s);
    }

    FakeClock clock;
    FakeProbeClient client;
    FakeMulticast multicast;
    FakeNearbyEnvironment environment;
    FakePairedDevices paired;
    NetworkLogService networkLog;
    // Declared after the fakes, so it is destroyed before them while its pointers are still valid.
    std::unique_ptr<NearbyDevicesService> registry;
    int changes = 0;
};

TEST_F(NearbyRegistryTest, RegistrationListsMovesAndReplacesEntriesAndWritesBackThePairedAddress)
{
    paired.add(kA, ip(30));
    // add() stores the alias "Paired". Without this line the first registration would differ from
    // the pairing and be written back, and the check for no updates would fail.
    paired.devices[0].alias = QStringLiteral("Peer");

    registry->registerDevice(peer(ip(30), kA));
    registry->registerDevice(peer(ip(31), kB));
    EXPECT_EQ(addresses(), (QStringList {ip(30), ip(31)}));
    EXPECT_TRUE(paired.updates.isEmpty()) << "nothing differs from the stored pairing";

    // The known fingerprint answers from a new address: the entry moves to the end.
    registry->registerDevice(peer(ip(40), kA));
    EXPECT_EQ(addresses(), (QStringList {ip(31), ip(40)}));
    // The move is written back to the stored pairing too, so the paired device can be found at its
    // new address.
    EXPECT_EQ(paired.devices[0].ip, ip(40));

    // Another fingerprint at an occupied address takes that entry's place.
    registry->registerDevice(peer(ip(31), kC, QStringLiteral("Other")));
    EXPECT_EQ(addresses(), (QStringList {ip(31), ip(40)}));
    EXPECT_EQ(registry->state().devices.value(ip(31)).fingerprint, kC);
    // The displaced device is gone altogether, not just hidden behind the new one at its address.
    EXPECT_FALSE(registry->deviceByFingerprint(kB));

    EXPECT_EQ(lines(),
        (QStringList {
            QStringLiteral("[TCP] Discovered Peer, 192.168.1.30"),
            QStringLiteral("[TCP] Discovered Peer, 192.168.1.31"),
            QStringLiteral("[TCP] Updated Peer, 192.168.1.30 => 192.168.1.40"),
            QStringLiteral("[TCP] Discovered Other, 192.168.1.31"),
        }));

    // The same device again changes nothing visible but counts as a fresh sighting.
    const int before = changes;
    // Ten seconds must pass first: only then does a lastSeen equal to now prove that the second
    // registration refreshed it.
    clock.advance(10s);
    registry->registerDevice(peer(ip(40), kA));
    EXPECT_EQ(changes, before);
    EXPECT_EQ(lines().size(), 4);
    EXPECT_EQ(registry->presenceOf(kA)->lastSeen, clock.now());
    EXPECT_EQ(registry->presenceOf(kA)->lastCheck, clock.now());
}

TEST_F(NearbyRegistryTest, ExitAnnouncementRemovesOnlyTheMatchingFingerprint)
{
    registry->registerDevice(peer(ip(30), kA));

    // The address is right but the fingerprint is not, so one device cannot sign off another that
    // is listed there.
    EXPECT_FALSE(registry->removeAnnouncedDevice(ip(30), kB));
    EXPECT_TRUE(listed(ip(30)));
    EXPECT_EQ(lines().last(),
        QStringLiteral(
            "[UDP] Ignored exit announcement from 192.168.1.30 with mismatched fingerprint"));

    // Nothing is listed at this address, so nothing is removed, although the fingerprint itself is
    // known.
    EXPECT_FALSE(registry->removeAnnouncedDevice(ip(99), kA));
    // Upper case still matches the lower-case entry: the comparison ignores letter case.
    EXPECT_TRUE(registry->removeAnnouncedDevice(ip(30), kA.toUpper()));
    EXPECT_FALSE(listed(ip(30)));
    EXPECT_FALSE(registry->presenceOf(kA));
}

// Registration counts as the first check. The tick at 15 s therefore asks nothing, the one at 30 s
// gets an answer, and the next check falls at 60 s. This device was never marked as announced by
// UDP or mDNS, so a single failure is enough to remove it.
TEST_F(NearbyRegistryTest, QuietDeviceIsCheckedEveryThirtySecondsAndRemovedAfterOneFailure)
{
    client.peers.insert(ip(30), peer(ip(30), kA));
    registry->registerDevice(peer(ip(30), kA));

    advance(15s);
    EXPECT_TRUE(client.infoCalls.isEmpty()) << "checked 15 s ago at registration";
    advance(15s);
    EXPECT_EQ(client.infoCalls, QStringList {ip(30)});
    EXPECT_TRUE(listed(ip(30)));

    // With no peer at the address, the client answers every later probe with nothing.
    client.peers.clear();
    advanceInTicks(30s);
    EXPECT_EQ(client.infoCalls.size(), 2);
    EXPECT_FALSE(listed(ip(30)));
    EXPECT_EQ(lines().last(),
        QStringLiteral("[TCP] Removed Peer, 192.168.1.30 after 1 failed heartbeat checks"));
}

TEST_F(NearbyRegistryTest, LostServiceOfAnnouncedDeviceIsRecheckedAtOnceAndRemovedAfterTwoFailures)
{
    // No peer is put into the client, so every probe of this device fails.
    registry->registerDevice(peer(ip(30), kA));
    registry->markPresence(kA, PresenceSource::udp);
    registry->markPresence(kA, PresenceSource::mdns);

    // Starts a check without any time passing, although the device was registered at this same
    // instant: the loss overrides the usual 30 s wait. It also clears the mDNS sighting, which
    // leaves the UDP one as the reason for leniency.
    registry->onMdnsLost(kA, ip(30), 41284);
    ASSERT_TRUE(waitUntil([&] { return !registry->isHeartbeatRunning(); }));
    EXPECT_EQ(client.infoCalls, QStringList {ip(30)});
    EXPECT_FALSE(registry->presenceOf(kA)->lastMdns);
    EXPECT_TRUE(listed(ip(30))) << "announced by UDP within 300 s: one failure is forgiven";
    EXPECT_TRUE(registry->pendingChecks().contains(kA));
    EXPECT_TRUE(registry->isRetryScheduled());

    // The retry comes 2 s after the first failure. That makes two failures in a row, and the UDP
    // sighting no longer saves the device.
    advance(2s);
    EXPECT_EQ(client.infoCalls.size(), 2);
    EXPECT_FALSE(listed(ip(30)));
    EXPECT_EQ(lines().last(),
        QStringLiteral("[TCP] Removed Peer, 192.168.1.30 after 2 failed heartbeat checks"));
    EXPECT_FALSE(registry->isRetryScheduled());
}

TEST_F(NearbyRegistryTest, AnswerBetweenFailuresStartsTheCountAgain)
{
    registry->registerDevice(peer(ip(30), kA));
    registry->markPresence(kA, PresenceSource::udp);

    registry->onMdnsLost(kA, ip(30), 41284);
    ASSERT_TRUE(waitUntil([&] { return !registry->isHeartbeatRunning(); }));
    EXPECT_EQ(registry->presenceOf(kA)->failures, 1);

    // The device answers the retry, which must set the failure count back to 0 and take it out of
    // the queue.
    client.peers.insert(ip(30), peer(ip(30), kA));
    advance(2s);
    EXPECT_EQ(registry->presenceOf(kA)->failures, 0);
    EXPECT_FALSE(registry->pendingChecks().contains(kA));

    client.peers.clear();
    // A second loss after the answer. Had the count gone on from 1, this failure would be the
    // second and the device would be removed, as in the test above; instead it stays listed with a
    // count of 1.
    registry->onMdnsLost(kA, ip(30), 41284);
    ASSERT_TRUE(waitUntil([&] { return !registry->isHeartbeatRunning(); }));
    EXPECT_TRUE(listed(ip(30)));
    EXPECT_EQ(registry->presenceOf(kA)->failures, 1);
}

TEST_F(NearbyRegistryTest, QueuedChecksGoFirstAndAPassChecksAtMostEightDevices)
{
    // Ten devices with distinct fingerprints, each one digit repeated: 31 gives forty times '1',
    // and 40 gives forty times '0'.
    for (int last = 31; last <= 40; ++last)
        registry->registerDevice(peer(ip(last), QString(40, QChar(u'0' + last % 10))));
    environment.serverRunning = false; // the ticks that make everyone due do nothing
    advanceInTicks(30s);
    environment.serverRunning = true;

    // The device registered last is reported lost, so it is the queued one. It goes first, seven
    // others follow in order of registration, and 38 and 39 are left over because eight have been
    // asked. The clock stays still here, since a further pass would add more calls.
    registry->onMdnsLost(registry->state().devices.value(ip(40)).fingerprint, ip(40), 41284);
    ASSERT_TRUE(waitUntil([&] { return !registry->isHeartbeatRunning(); }));
    EXPECT_EQ(client.infoCalls,
        (QStringList {ip(40), ip(31), ip(32), ip(33), ip(34), ip(35), ip(36), ip(37)}));
}

TEST_F(NearbyRegistryTest, BusyDeviceIsNeitherCheckedNorPruned)
{
    environment.busy = {kA};
    registry->registerDevice(peer(ip(30), kA));
    // Beyond both limits: the 30 s between checks and the ten minutes until pruning. No peer would
    // answer, so a single check would already have removed the device.
    advanceInTicks(700s);
    registry->pruneStale();
    EXPECT_TRUE(client.infoCalls.isEmpty());
    EXPECT_TRUE(listed(ip(30)));
}

TEST_F(NearbyRegistryTest, DeviceUnseenForTenMinutesIsPrunedUnlessRecentlyAnnounced)
{
    environment.serverRunning = false; // no heartbeats: only time and sightings count
    registry->registerDevice(peer(ip(30), kA));
    // The times from registration are 500 s for the announcement, 700 s for the first prune and
    // 801 s for the second. At 700 s the registration is older than ten minutes, but the
    // announcement is only 200 s old and keeps the device. At 801 s the announcement is 301 s old,
    // just over its limit of 300 s.
    clock.advance(500s);
    registry->markPresence(kA, PresenceSource::udp);

    clock.advance(200s);
    registry->pruneStale();
    EXPECT_TRUE(listed(ip(30))) << "last announced 200 s ago";

    clock.advance(101s);
    registry->pruneStale();
    EXPECT_FALSE(listed(ip(30)));
    EXPECT_FALSE(registry->presenceOf(kA));
    // The one line is the discovery at registration.
    EXPECT_EQ(lines().size(), 1) << "pruning writes no line";
}

TEST_F(NearbyRegistryTest, SightingsAloneListNothingAndTheirPresenceFadesAfterFiveMinutes)
{
    registry->registerDevice(peer(ip(30), kA));
    // Only a sighting: it leaves a presence record for kB, but no entry in the listing.
    registry->markPresence(kB, PresenceSource::udp);
    EXPECT_EQ(addresses(), QStringList {ip(30)});
    ASSERT_TRUE(registry->presenceOf(kB));

    environment.serverRunning = false;
    // One second over the five minutes. The sightings of kA and kB are equally old now, so what
    // keeps the presence of kA is that it is listed.
    clock.advance(301s);
    registry->markPresence(kC, PresenceSource::mdns);
    EXPECT_FALSE(registry->presenceOf(kB));
    EXPECT_TRUE(registry->presenceOf(kA)) << "a listed device keeps its presence";
    EXPECT_TRUE(registry->presenceOf(kC));
}

TEST_F(NearbyRegistryTest, HelloToOneAddressRunsOnceAndIsReusedForFiveSeconds)
{
    client.peers.insert(ip(30), peer(ip(30), kA));
    // Holds the first request open, so the second one arrives while it is still in flight and must
    // share it. One recorded call then serves both tasks.
    client.hold = true;
    auto first = registry->helloProbe(ip(30), 41284, kA);
    auto second = registry->helloProbe(ip(30), 41284, kA);
    EXPECT_EQ(client.helloCalls.size(), 1);
    client.gate.release();
    EXPECT_EQ(runTask(std::move(first)), peer(ip(30), kA));
    EXPECT_EQ(runTask(std::move(second)), peer(ip(30), kA));
    EXPECT_TRUE(listed(ip(30)));

    clock.advance(4s);
    EXPECT_EQ(runTask(registry->helloProbe(ip(30), 41284, kA)), peer(ip(30), kA));
    // A fresh cached answer is still compared with the fingerprint this caller expects. The
    // mismatch gives no device and sends no new request, as the unchanged call count below shows.
    EXPECT_EQ(runTask(registry->helloProbe(ip(30), 41284, kB)), std::nullopt);
    EXPECT_EQ(lines().last(),
        QStringLiteral("[TCP] Ignored cached device fingerprint mismatch from 192.168.1.30: "
                       "expected bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb, got "
                       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    EXPECT_EQ(client.helloCalls.size(), 1);
    EXPECT_TRUE(listed(ip(30))) << "a mismatching cached answer removes nothing";

    // Now exactly 5 s after the answer (4 s + 1 s), and a new request goes out: the reuse ends at
    // 5 s, not after it. The hold is lifted because nobody would release the gate for this
    // request.
    clock.advance(1s);
    client.hold = false;
    EXPECT_EQ(runTask(registry->helloProbe(ip(30), 41284, kA)), peer(ip(30), kA));
    EXPECT_EQ(client.helloCalls.size(), 2);
}

TEST_F(NearbyRegistryTest, PeerChosenAddressesOutsideTheLanOrOfThisMachineAreNeverContacted)
{
    environment.own << QStringLiteral("169.254.7.7"); // this machine's link-local address
    ServerPeerRegistry routes(*registry);
    for (const QString &target : {QStringLiteral("192.168.1.20"), QStringLiteral("169.254.7.7"),
             QStringLiteral("127.0.0.1"), QStringLiteral("8.8.8.8"), QStringLiteral("100.64.1.2"),
             QStringLiteral("not-an-address")}) {
        // A peer is ready to answer at each target. An empty result can then only come from the
        // refusal, not from silence.
        client.peers.insert(target, peer(target, kA));
        EXPECT_EQ(runTask(registry->helloProbe(target, 41284, kA)), std::nullopt)
            << target.toStdString();
        // The same rule has to hold on the path through ServerPeerRegistry, here without an
        // expected fingerprint.
        EXPECT_EQ(runTask(routes.probeAddress(target, 41284, std::nullopt)), std::nullopt)
            << target.toStdString();
    }
    // Neither kind of request was sent, so the refusal came before any contact and not from
    // discarding an answer.
    EXPECT_TRUE(client.helloCalls.isEmpty());
    EXPECT_TRUE(client.infoCalls.isEmpty());
    EXPECT_EQ(lines().last(),
        QStringLiteral(
            "[TCP] Refused to contact not-an-address: not a private or link-local address of "
            "another device"));

    // Private and link-local addresses of other devices are on this network.
    for (const QString &target : {ip(30), QStringLiteral("169.254.1.1")}) {
        client.peers.insert(target, peer(target, kA));
        EXPECT_EQ(runTask(routes.probeAddress(target, 41284, std::nullopt)), peer(target, kA))
            << target.toStdString();
    }
    // The loop above went through the routes only; this shows that helloProbe() accepts a
    // link-local address of another device as well.
    EXPECT_EQ(runTask(registry->helloProbe(QStringLiteral("169.254.1.1"), 41284, kA)),
        peer(QStringLiteral("169.254.1.1"), kA));
}

TEST_F(NearbyRegistryTest, RecheckRegistersAnAnswerAndRemovesASilentDevice)
{
    paired.add(kA, ip(30));
    client.peers.insert(ip(31), peer(ip(31), kA));
    registry->registerDevice(peer(ip(30), kA));

    // An explicit recheck removes the device at its first failure, with no retry.
    EXPECT_FALSE(runTask(registry->recheckDevice(peer(ip(30), kA))));
    EXPECT_FALSE(listed(ip(30)));

    // Nothing is listed at this address yet. The answer alone registers the device and moves the
    // stored pairing from .30 to .31.
    EXPECT_TRUE(runTask(registry->recheckDevice(peer(ip(31), kA))));
    EXPECT_TRUE(listed(ip(31)));
    EXPECT_EQ(paired.devices[0].ip, ip(31));
}

TEST_F(NearbyRegistryTest, ClearingForgetsEntriesPresenceAndQueuedChecks)
{
    registry->registerDevice(peer(ip(30), kA));
    // The UDP sighting makes the failed check below forgivable. Without it the device would be
    // removed at once, and there would be no entry, queued check or retry left for clearDevices()
    // to forget.
    registry->markPresence(kA, PresenceSource::udp);
    registry->onMdnsLost(kA, ip(30), 41284);
    ASSERT_TRUE(waitUntil([&] { return !registry->isHeartbeatRunning(); }));
    ASSERT_TRUE(registry->isRetryScheduled());

    registry->clearDevices();
    EXPECT_TRUE(addresses().isEmpty());
    EXPECT_FALSE(registry->presenceOf(kA));
    EXPECT_TRUE(registry->pendingChecks().isEmpty());
    EXPECT_FALSE(registry->isRetryScheduled());
}

} // namespace

namespace {

// Hexadecimal, padded with zeros to 40 digits, so each number gives its own fingerprint: 255
// becomes 38 zeros followed by ff.
QString fingerprintNumber(int n)
{
    return QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0'));
}

} // namespace

// Announcements choose whom this device dials. A flood from one address, or from many
// forged ones, ends in a bounded number of HELLOs.
TEST_F(NearbyRegistryTest, AnnouncementFloodsLeadToABoundedNumberOfHellos)
{
    struct Case
    {
        const char *what;
        int addresses; // senders, each announcing new fingerprints
        int perAddress; // announcements per sender per second
        std::chrono::seconds during;
        // The limit for the whole case, including what is sent after the flood ends. The second
        // case allows 10 + 32 = 42, the third 10 + 50 + 32 = 92. No peers are set, so no HELLO is
        // ever answered.
        int maxHellos;
    };
    const Case cases[] = {
        // One HELLO at a time, then 2 s, 4 s, 8 s... while nothing answers.
        {"one address, 1000 per second", 1, 1000, 10s, 4},
        // A burst of 10 and 32 queued at once, then 5 per second at most.
        {"200 addresses, once each", 200, 1, 1s, 42},
        // The burst, 5 per second while the flood lasts, then the queue drains.
        {"200 addresses, every second", 200, 1, 10s, 10 + 5 * 10 + 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new registry for each case, so that waiting times, queue and cached answers from one
        // flood do not lower the count of the next. The clock runs on.
        registry = std::make_unique<NearbyDevicesService>(NearbyDevicesService::Dependencies {
            &client, &multicast, &environment, &networkLog, &paired, &clock});
        client.helloCalls.clear();
        std::vector<QCoro::Task<>> running;
        int n = 0;
        for (auto second = 0s; second < c.during; ++second) {
            for (int a = 0; a < c.addresses; ++a) {
                const QString from = QStringLiteral("10.7.%1.%2").arg(a / 200).arg(a % 200 + 1);
                // Every announcement carries a new fingerprint, so recognising a repeated one
                // cannot be what keeps the number down. The first case makes 10,000 of them.
                for (int i = 0; i < c.perAddress; ++i)
                    running.push_back(
                        registry->confirmAnnounced(from, 41284, fingerprintNumber(++n)));
            }
            clock.advance(1s);
        }
        // Time for the queue to drain, so that HELLOs sent late are counted too and the tasks can
        // finish.
        clock.advance(120s);
        // Every task is awaited before the next case replaces the registry that these coroutines
        // run on.
        for (QCoro::Task<> &task : running)
            runTask(std::move(task));
        // The count per flood goes into the test report (--gtest_output=xml).
        RecordProperty(std::string("hellos, ") + c.what, int(client.helloCalls.size()));
        EXPECT_LE(client.helloCalls.size(), c.maxHellos);
        // The upper limit alone would also hold if nothing were ever sent.
        EXPECT_GE(client.helloCalls.size(), 1);
    }
}

// Tens of devices that announce themselves at once (each with a burst of three datagrams)
// are all asked and listed within seconds.
TEST_F(NearbyRegistryTest, DevicesAnnouncingAtStartUpAreFoundWithinSeconds)
{
    std::vector<QCoro::Task<>> running;
    // Forty devices fit the limits named in the test above: a burst of 10 and 32 in the queue make
    // room for 42, so none has to be turned away.
    for (int d = 101; d <= 140; ++d) { // 192.168.1.20 is this machine's
        client.peers.insert(ip(d), peer(ip(d), fingerprintNumber(d)));
        // The three datagrams of a device share address and fingerprint. These 120 calls must end
        // in 40 HELLOs, or the repeats would use up the places of other devices.
        for (int datagram = 0; datagram < 3; ++datagram)
            running.push_back(registry->confirmAnnounced(ip(d), 41284, fingerprintNumber(d)));
    }
    // After the burst of 10, the other 30 devices need 6 s at 5 per second, so 8 s leaves a little
    // room. The loop ends early once all are listed.
    for (int step = 0; step < 8 && addresses().size() < 40; ++step) {
        clock.advance(1s);
    }
    // The tasks are finished before the counts are compared, so a HELLO sent late for a repeated
    // datagram would still show up.
    for (QCoro::Task<> &task : running)
        runTask(std::move(task));
    EXPECT_EQ(addresses().size(), 40) << "within 8 s";
    EXPECT_EQ(client.helloCalls.size(), 40) << "one HELLO per device";
}
