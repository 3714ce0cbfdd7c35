/*
 * Checks the UDP announcement format and the MulticastService around it, with fake interfaces,
 * sockets, peer sink and clock. The datagram tests call the builder and parser alone, the
 * check-order test passes datagrams straight to handleDatagram, and the rest go through announcing
 * and listening. What was sent, joined or closed is read from the log that the socket factory
 * keeps for each socket. Tests change the environment and the sink between calls, and the service
 * has to follow the new values. Results are mostly compared as ordered lists of sink calls and log
 * lines, so an extra or misplaced step fails.
 */
#include "core/log/networklogservice.h"
#include "multicastfakes.h"
#include "net/multicast/announcementdatagram.h"
#include "net/multicast/multicastservice.h"
#include "networkstatefakes.h"
#include "testutil.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;
using namespace std::chrono_literals;

namespace {

const QString kPeer = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

class MulticastTest : public ::testing::Test
{
protected:
    MulticastTest()
    {
        auto interfaces = std::make_unique<FakeInterfaceProvider>();
        // The service takes ownership of the provider and the factory, so plain pointers are kept
        // here to steer them later. They are valid as long as the service lives.
        provider = interfaces.get();
        provider->add(QStringLiteral("eth0"), {QStringLiteral("192.168.1.20")});
        provider->add(QStringLiteral("wlan0"), {QStringLiteral("10.0.0.5")});
        auto factory = std::make_unique<FakeSocketFactory>(clock);
        sockets = factory.get();
        service = std::make_unique<MulticastService>(
            environment, networkLog, &sink, std::move(interfaces), std::move(factory), clock);
    }

    QStringList lines() const
    {
        QStringList result;
        for (const LogEntry &entry : *networkLog.state())
            result << entry.log;
        return result;
    }

    FakeClock clock;
    FakeMulticastEnvironment environment;
    NetworkLogService networkLog;
    FakePeerSink sink;
    FakeInterfaceProvider *provider = nullptr;
    FakeSocketFactory *sockets = nullptr;
    // Declared last so that it is destroyed first, while the clock, environment, log and sink it
    // was given still exist.
    std::unique_ptr<MulticastService> service;
};

// ---- the datagram ----

TEST(AnnouncementDatagramTest, BuildsTheThreeFieldForms)
{
    const QByteArray announce = AnnouncementDatagram::build(kPeer, 41284);
    EXPECT_EQ(announce, QByteArray("F10|0123456789abcdef0123456789abcdef01234567|41284"));
    // The largest size for a 40-character fingerprint: 4 for "F10|", 40, 1 for the separator and 5
    // for the port make 50. No valid port has more than five digits.
    EXPECT_LE(announce.size(), 50);
    EXPECT_EQ(AnnouncementDatagram::buildExit(kPeer),
        QByteArray("F10|0123456789abcdef0123456789abcdef01234567|exit"));
}

TEST(AnnouncementDatagramTest, ParsesByFieldRules)
{
    using Kind = AnnouncementDatagram::Kind;
    struct Case
    {
        const char *datagram;
        Kind kind;
        int port;
    };
    // The third field must be a whole number from 1 to 65535 or exactly "exit". "EXIT" is read as
    // a port and fails, as does "80a". Fewer than three fields, or a version that does not begin
    // with a capital F, makes the datagram Ignored and not an error.
    const Case cases[] = {
        {"F10|fp|41284", Kind::Endpoint, 41284},
        {"F99|fp|1", Kind::Endpoint, 1}, // any version starting with F
        {"F10|fp|65535|extra", Kind::Endpoint, 65535}, // further fields are ignored
        {"F10|fp|exit", Kind::Exit, 0},
        {"F10|fp|EXIT", Kind::InvalidPort, 0},
        {"F10|fp|70000", Kind::InvalidPort, 0},
        {"F10|fp|0", Kind::InvalidPort, 0},
        {"F10|fp|", Kind::InvalidPort, 0},
        {"F10|fp|80a", Kind::InvalidPort, 0},
        {"G10|fp|41284", Kind::Ignored, 0},
        {"f10|fp|41284", Kind::Ignored, 0},
        {"F10|fp", Kind::Ignored, 0},
        {"", Kind::Ignored, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.datagram);
        const auto parsed = AnnouncementDatagram::parse(QByteArray(c.datagram));
        EXPECT_EQ(parsed.kind, c.kind);
        // The port is 0 for whatever is not an Endpoint, so the kind has to be looked at first.
        EXPECT_EQ(parsed.port, c.port);
        // The fingerprint is filled in for an invalid port too. The listener needs it to drop our
        // own datagrams silently before it complains about a port.
        if (c.kind != Kind::Ignored) {
            EXPECT_EQ(parsed.fingerprint, QStringLiteral("fp"));
        }
    }
}

TEST(AnnouncementDatagramTest, RejectsBytesThatAreNotUtf8)
{
    // The byte 0xFF cannot occur in UTF-8. The parser throws here instead of returning Ignored,
    // and handleDatagram turns that into a log line of its own.
    EXPECT_THROW(AnnouncementDatagram::parse(QByteArray("F10|f\xff|41284")), std::runtime_error);
}

// ---- the listener's checks, in their order ----

TEST_F(MulticastTest, HandlesDatagramsByCheckOrder)
{
    struct Case
    {
        const char *name;
        QByteArray datagram;
        QString sender;
        bool discoverable;
        bool serverRunning;
        // What the sink answers to a removal. False stands for a device it did not know, and then
        // no exit line is logged.
        bool removeResult;
        QStringList sinkCalls;
        QStringList logLines;
    };
    const QString own = environment.fingerprint;
    const QByteArray valid = "F10|" + kPeer.toUtf8() + "|53317";
    const QByteArray exit = "F10|" + kPeer.toUtf8() + "|exit";
    const Case cases[] = {
        {"announcement", valid, "192.168.1.7", true, true, true,
            {"mark " + kPeer, "confirm 192.168.1.7:53317 " + kPeer},
            {"[UDP] Announcement from 192.168.1.7; TCP endpoint 192.168.1.7:53317"}},
        {"link-local sender", valid, "169.254.3.4", true, true, true,
            {"mark " + kPeer, "confirm 169.254.3.4:53317 " + kPeer},
            {"[UDP] Announcement from 169.254.3.4; TCP endpoint 169.254.3.4:53317"}},
        {"own fingerprint wins over a bad port", "F10|" + own.toUtf8() + "|70000", "192.168.1.7",
            true, true, true, {}, {}},
        {"own exit", "F10|" + own.toUtf8() + "|exit", "192.168.1.7", true, true, true, {}, {}},
        {"not discoverable", exit, "192.168.1.7", false, true, true, {}, {}},
        {"server stopped", valid, "192.168.1.7", true, false, true, {}, {}},
        {"exit removes", exit, "192.168.1.7", true, true, true, {"remove 192.168.1.7 " + kPeer},
            {"[UDP] Exit announcement from 192.168.1.7"}},
        {"exit of an unknown device", exit, "192.168.1.7", true, true, false,
            {"remove 192.168.1.7 " + kPeer}, {}},
        {"port out of range", "F10|" + kPeer.toUtf8() + "|70000", "192.168.1.7", true, true, true,
            {}, {"[UDP] Announcement from 192.168.1.7 with invalid TCP port 70000"}},
        {"control characters in the port field", "F10|" + kPeer.toUtf8() + "|1\n[TCP] forged",
            "192.168.1.7", true, true, true, {},
            {"[UDP] Announcement from 192.168.1.7 with invalid TCP port 1\\n[TCP] forged"}},
        {"outside sender is not probed", valid, "8.8.8.8", true, true, true, {},
            {"[UDP] Ignored announcement from 8.8.8.8: not a local address"}},
        {"two fields", "F10|" + kPeer.toUtf8(), "192.168.1.7", true, true, true, {}, {}},
        {"wrong version", "G10|" + kPeer.toUtf8() + "|53317", "192.168.1.7", true, true, true, {},
            {}},
        {"not UTF-8", "F10|\xc3\x28|53317", "192.168.1.7", true, true, true, {},
            {"[UDP] Datagram is not valid UTF-8"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One service handles all rows, so the log and the recorded calls are emptied first to
        // keep the rows apart.
        networkLog.clear();
        sink.calls.clear();
        sink.discoverable = c.discoverable;
        sink.removeResult = c.removeResult;
        // A missing port is how the environment says that the server is not running.
        environment.serverPort = c.serverRunning ? std::optional<int>(41284) : std::nullopt;

        runTask(service->handleDatagram(c.datagram, QHostAddress(c.sender)));

        EXPECT_EQ(sink.calls, c.sinkCalls);
        EXPECT_EQ(lines(), c.logLines);
    }
}

// ---- announcements ----

TEST_F(MulticastTest, ThrottlesUnforcedAnnouncementsToOnePerTenSeconds)
{
    runTask(service->announce());
    ASSERT_EQ(sockets->totalSent(), 2u); // one per interface

    clock.advance(9s);
    runTask(service->announce());
    EXPECT_EQ(sockets->totalSent(), 2u);

    // The first argument asks for a burst, the second skips the throttle. Nine seconds after the
    // last announcement, this one goes out because it is forced.
    runTask(service->announce(false, true));
    EXPECT_EQ(sockets->totalSent(), 4u);

    // The forced one restarted the spacing.
    clock.advance(9s);
    runTask(service->announce());
    EXPECT_EQ(sockets->totalSent(), 4u);
    // Now exactly ten seconds since the forced announcement at 9 s, which is enough: the limit
    // itself already lets the next one through.
    clock.advance(1s);
    runTask(service->announce());
    EXPECT_EQ(sockets->totalSent(), 6u);
}

TEST_F(MulticastTest, SendsNothingWhileStoppedOrHiddenButExitAlwaysGoesOut)
{
    environment.serverPort.reset();
    // Forced, so that the stopped server is the reason for the silence and not the throttle. The
    // hidden case below is forced for the same reason.
    runTask(service->announce(false, true));
    environment.serverPort = 41284;
    sink.discoverable = false;
    runTask(service->announce(true, true));
    EXPECT_EQ(sockets->totalSent(), 0u);
    EXPECT_TRUE(lines().isEmpty());

    environment.serverPort.reset();
    // Both conditions are unmet here: the server is stopped and the device is still hidden. Peers
    // should drop the device nonetheless, so the exit goes out on both interfaces.
    runTask(service->announceExit());
    ASSERT_EQ(sockets->totalSent(), 2u);
    EXPECT_EQ(
        sockets->logs.back()->sent[0].data, "F10|" + environment.fingerprint.toUtf8() + "|exit");
    EXPECT_EQ(
        lines(), QStringList {"[UDP] Exit announcement to 224.0.0.192:41284 via eth0, wlan0"});
}

TEST_F(MulticastTest, BurstSendsThreePassesOnEveryInterface)
{
    // Two different ports, to tell them apart: 53317 is where the datagram is sent, 41999 is the
    // TCP port written inside it.
    environment.settings.multicastPort = 53317;
    environment.serverPort = 41999;
    const auto start = clock.now();
    // The first pass goes out during this call, and the task then waits on the fake clock. The two
    // advances release the second and third pass. They have to come before runTask, which cannot
    // move the clock itself.
    auto task = service->announce(true, true);
    clock.advance(120ms);
    clock.advance(120ms);
    runTask(std::move(task));

    // The three passes share one socket, closed at the end. It is bound to port 0, an ephemeral
    // port, and is not shared, unlike the listener's socket.
    ASSERT_EQ(sockets->logs.size(), 1u);
    const SocketLog &log = *sockets->logs[0];
    EXPECT_EQ(log.boundPort, 0);
    EXPECT_FALSE(log.shared);
    EXPECT_TRUE(log.configured);
    EXPECT_TRUE(log.closed);
    ASSERT_EQ(log.sent.size(), 6u);
    const QString outgoing[] = {"192.168.1.20", "10.0.0.5"};
    for (std::size_t i = 0; i < log.sent.size(); ++i) {
        SCOPED_TRACE(i);
        const SentDatagram &d = log.sent[i];
        // Sends are ordered by pass, then by interface. For i = 5 the pass is 5 / 2 = 2, due at
        // 240 ms, and the interface is 5 % 2 = 1, which is 10.0.0.5.
        EXPECT_EQ(d.at - start, std::chrono::milliseconds(120 * (i / 2)));
        EXPECT_EQ(d.outgoing.toString(), outgoing[i % 2]);
        EXPECT_EQ(d.group.toString(), "224.0.0.192");
        EXPECT_EQ(d.port, 53317);
        EXPECT_EQ(d.data, "F10|" + environment.fingerprint.toUtf8() + "|41999");
    }
    EXPECT_EQ(lines(),
        QStringList {
            "[UDP] Announcement to 224.0.0.192:53317; TCP endpoint 41999 via eth0, wlan0"});
}

TEST_F(MulticastTest, FallsBackToTheDefaultRouteWhenNoInterfaceSends)
{
    sockets->failingInterfaces = {"192.168.1.20", "10.0.0.5"};
    runTask(service->announce(false, true));
    ASSERT_EQ(sockets->totalSent(), 1u);
    // A null outgoing address means that no interface was chosen, so the system's default route
    // decides.
    EXPECT_TRUE(sockets->logs[0]->sent[0].outgoing.isNull());
    EXPECT_EQ(lines(),
        QStringList {
            "[UDP] Announcement to 224.0.0.192:41284; TCP endpoint 41284 via default route"});

    // One working interface: no default-route copy.
    networkLog.clear();
    sockets->failingInterfaces = {"10.0.0.5"};
    runTask(service->announce(false, true));
    // The second announcement opened its own socket, hence the second log. One send got through,
    // so the fallback was not used.
    EXPECT_EQ(sockets->logs[1]->sent.size(), 1u);
    EXPECT_EQ(lines(),
        QStringList {"[UDP] Announcement to 224.0.0.192:41284; TCP endpoint 41284 via eth0"});
}

TEST_F(MulticastTest, RefusesGroupsOutsideTheMulticastRange)
{
    struct Case
    {
        QString group;
        bool accepted;
    };
    const Case cases[] = {
        {"224.0.0.192", true},
        {"239.255.255.250", true},
        {"223.255.255.255", false},
        {"10.0.0.1", false},
        {"255.255.255.255", false},
        {"ff02::1", false},
        {"not a group", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group.toStdString());
        networkLog.clear();
        environment.settings.group = c.group;
        const std::size_t before = sockets->totalSent();
        // Forced, because the clock stands still between the rows and the throttle would otherwise
        // swallow the later ones.
        runTask(service->announce(false, true));
        // The total keeps growing over the rows, so the difference is compared: one datagram on
        // each of the two interfaces, or none.
        EXPECT_EQ(sockets->totalSent() - before, c.accepted ? 2u : 0u);
        ASSERT_EQ(lines().size(), 1);
        EXPECT_EQ(lines()[0].startsWith("[UDP] Announcement failed: "), !c.accepted)
            << lines()[0].toStdString();
        // A refused group must not leave its socket open either.
        EXPECT_TRUE(sockets->logs.back()->closed);
    }
}

TEST_F(MulticastTest, UsesOnlyInterfacesWithARoutableIpv4Address)
{
    // Emptied before the first query, because the service would otherwise go on using its cached
    // list. awdl0 and LLW0 carry ordinary private addresses, so it is their names that rule them
    // out. The others lack an IPv4 address or have just a loopback or link-local one.
    provider->list.clear();
    provider->add("awdl0", {"192.168.5.5"});
    provider->add("LLW0", {"192.168.6.6"});
    provider->add("tun6", {"fd00::1"});
    provider->add("lo", {"127.0.0.1"});
    provider->add("zeroconf", {"169.254.3.4"});
    provider->add("eth1", {"fe80::1", "169.254.9.9", "172.16.0.9", "172.16.0.10"});
    provider->add("Awdlx", {});
    const QList<UsableInterface> expected {{"eth1", QHostAddress("172.16.0.9")}};
    EXPECT_EQ(service->usableInterfaces(), expected);
}

TEST_F(MulticastTest, CachesTheInterfaceListForFiveSeconds)
{
    EXPECT_EQ(service->usableInterfaces().size(), 2);
    provider->add("eth2", {"10.1.1.1"});
    // One millisecond before the cache expires the new interface is still missing; at exactly 5000
    // ms the list is read again.
    clock.advance(4999ms);
    EXPECT_EQ(service->usableInterfaces().size(), 2);
    clock.advance(1ms);
    EXPECT_EQ(service->usableInterfaces().size(), 3);

    provider->add("eth3", {"10.2.2.2"});
    service->clearInterfaceCache();
    // No time has passed since the last read, so it is the cleared cache that lets eth3 in.
    EXPECT_EQ(service->usableInterfaces().size(), 4);
}

// ---- the listener ----

TEST_F(MulticastTest, ListenerStartsRestartsAndStops)
{
    environment.settings.multicastPort = 53317;
    runTask(service->startListener());
    EXPECT_TRUE(service->isListening());
    ASSERT_EQ(sockets->logs.size(), 1u);
    // The log is held through a pointer, so this reference stays valid when the restart below adds
    // a second one.
    const SocketLog &first = *sockets->logs[0];
    EXPECT_EQ(first.boundPort, 53317);
    // Shared, so that other sockets on this machine can bind the same port.
    EXPECT_TRUE(first.shared);
    EXPECT_TRUE(first.configured);
    ASSERT_EQ(first.joins.size(), 2);
    EXPECT_EQ(first.joins[0].first.toString(), "224.0.0.192");
    EXPECT_EQ(first.joins[0].second.toString(), "192.168.1.20");
    EXPECT_EQ(first.joins[1].second.toString(), "10.0.0.5");

    // Starting while already listening is a restart: the old socket is closed and a second one
    // takes over, which the log line names as such.
    runTask(service->startListener());
    EXPECT_TRUE(first.closed);
    EXPECT_TRUE(runTask(service->stopListener()));
    EXPECT_TRUE(sockets->logs[1]->closed);
    // The result tells whether there was a listener to stop, so a second stop is harmless and
    // returns false.
    EXPECT_FALSE(runTask(service->stopListener()));
    EXPECT_FALSE(service->isListening());

    EXPECT_EQ(lines(),
        (QStringList {"[UDP] Starting multicast listener on 53317 via eth0, wlan0",
            "[UDP] Restarting multicast listener on 53317 via eth0, wlan0"}));
}

TEST_F(MulticastTest, ListenerStartsEvenWhenNoInterfaceJoins)
{
    sockets->failingInterfaces = {"192.168.1.20"};
    environment.settings.group = "10.0.0.1";
    runTask(service->startListener());
    EXPECT_TRUE(service->isListening());
    EXPECT_TRUE(sockets->logs[0]->joins.isEmpty());
    EXPECT_EQ(lines(), QStringList {"[UDP] Starting multicast listener on 41284 via no interface"});
}

TEST_F(MulticastTest, ListenerDoesNotStartWhenBindFailsOrHidden)
{
    sink.discoverable = false;
    runTask(service->startListener());
    // Being hidden is checked before a socket is made, so there is not even a log of one.
    EXPECT_TRUE(sockets->logs.empty());

    sink.discoverable = true;
    sockets->failBind = true;
    runTask(service->startListener());
    // After a failed bind the service must not claim to listen, and the starting line must not
    // appear, as it is logged for a start that worked.
    EXPECT_FALSE(service->isListening());
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(MulticastTest, ListenerRunsStartsAndStopsInCallOrder)
{
    // Started together, they must not interleave: the stop sees the first start's
    // socket and the second start begins from a stopped listener.
    auto start1 = service->startListener();
    auto stop = service->stopListener();
    auto start2 = service->startListener();
    runTask(std::move(start1));
    // True means that the stop found the socket of the first start. Had it run ahead of that
    // start, it would have returned false.
    EXPECT_TRUE(runTask(std::move(stop)));
    runTask(std::move(start2));
    runTask(service->whenListenerQueueIdle());
    EXPECT_TRUE(service->isListening());
    // "Starting" twice, and not "Restarting", shows that the stop took effect between the two
    // starts.
    EXPECT_EQ(lines(),
        (QStringList {"[UDP] Starting multicast listener on 41284 via eth0, wlan0",
            "[UDP] Starting multicast listener on 41284 via eth0, wlan0"}));
}

TEST_F(MulticastTest, ListenerHandsEveryPendingDatagramToTheRegistry)
{
    runTask(service->startListener());
    // Guarded, because the service owns the socket and may free it in stopListener.
    QPointer<FakeMulticastSocket> socket = sockets->last;
    socket->incoming.push_back(
        {"F10|" + kPeer.toUtf8() + "|53317", QHostAddress("192.168.1.7"), false});
    // A long datagram without separators is ignored, and the loop has to go on to the exit queued
    // behind it.
    socket->incoming.push_back({QByteArray(4096, 'F'), QHostAddress("192.168.1.8"), false});
    socket->incoming.push_back(
        {"F10|" + kPeer.toUtf8() + "|exit", QHostAddress("192.168.1.7"), false});
    // One signal for three datagrams: the service must read until nothing is pending, since no
    // further signal comes for the rest.
    Q_EMIT socket->readyRead();
    EXPECT_EQ(sink.calls,
        (QStringList {
            "mark " + kPeer, "confirm 192.168.1.7:53317 " + kPeer, "remove 192.168.1.7 " + kPeer}));

    // After a stop the old socket's datagrams go nowhere.
    runTask(service->stopListener());
    sink.calls.clear();
    if (socket)
        socket->deliver("F10|" + kPeer.toUtf8() + "|53317", "192.168.1.7");
    EXPECT_TRUE(sink.calls.isEmpty());
}

} // namespace
