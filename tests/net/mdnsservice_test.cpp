/*
 * Runs MdnsService against fakes of the DNS-SD platform, the device registry and the environment,
 * with a FakeClock behind the recovery delays. The test plays the platform: it makes a fake
 * browser or advertisement emit an event or error, then reads the service's reaction from the
 * registry's recorded calls and the log lines. FakeDnsSd is the state they share: the backend
 * notes there what it creates, and the ready() steps look there for a failure to raise. Gates hold
 * a coroutine at a chosen point, so a test can make a second call while the first is still in
 * flight.
 */
#include "core/log/networklogservice.h"
#include "net/mdns/mdnsservice.h"
#include "networkstatefakes.h"
#include "testutil.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <map>

using namespace parcelo;
using parcelo::test::FakeClock;
using parcelo::test::runTask;
using parcelo::test::waitUntil;

namespace {

const QString kOwnFp = QStringLiteral("0000000000000000000000000000000000000000");
const QString kPeerFp = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");

// A gate a fake step can wait on until the test opens it.
struct Gate
{
    // Made together with the gate, so emplace() on an optional Gate gives one that is closed until
    // open() is called.
    std::shared_ptr<MdnsCompletion> completion = std::make_shared<MdnsCompletion>();
    void open() { completion->finish(); }
};

// Declared ahead because the fakes below keep a reference to it while it keeps pointers to them.
// Their methods that read its fields are therefore defined after the struct.
struct FakeDnsSd;

class FakeBrowser : public DnsSdBrowser
{
public:
    explicit FakeBrowser(FakeDnsSd &owner)
        : m_owner(owner)
    {
    }
    QCoro::Task<void> ready() override;
    void start() override;
    // Records the call and emits nothing, so whatever follows a stop in these tests is the
    // service's own doing.
    void stop() override { stopped = true; }
    void resolve(const DnsSdService &service) override;

    // Fills in just the name. Port, hosts and TXT keep their defaults, as they become known with
    // the resolved event.
    void found(const QString &name) { Q_EMIT event({DnsSdBrowseEventKind::ServiceFound, {name}}); }
    void resolved(const DnsSdService &service)
    {
        Q_EMIT event({DnsSdBrowseEventKind::ServiceResolved, service});
    }
    void lost(const QString &name) { Q_EMIT event({DnsSdBrowseEventKind::ServiceLost, {name}}); }
    void fail(DnsSdErrorScope scope, const QString &message) { Q_EMIT error({scope, message}); }

    bool started = false;
    bool stopped = false;

private:
    FakeDnsSd &m_owner;
};

class FakeAdvertisement : public DnsSdAdvertisement
{
public:
    FakeAdvertisement(FakeDnsSd &owner, DnsSdServiceSpec spec)
        : spec(std::move(spec))
        , m_owner(owner)
    {
    }
    QCoro::Task<void> ready() override;
    QCoro::Task<void> start() override
    {
        started = true;
        co_return;
    }
    void stop() override { stopped = true; }
    QString serviceName() const override { return spec.name; }

    // Acts out a rename by the platform. The new name is stored before the event goes out, so a
    // handler that calls serviceName() already gets "Parcelo #2" while the event itself carries
    // the taken "Parcelo".
    void collide(const QString &newName)
    {
        const QString taken = spec.name;
        spec.name = newName;
        Q_EMIT event({DnsSdAdvertiseEventKind::NameAlreadyExists, taken});
    }
    void fail(const QString &message) { Q_EMIT error({DnsSdErrorScope::Stream, message}); }

    DnsSdServiceSpec spec;
    bool started = false;
    bool stopped = false;

private:
    FakeDnsSd &m_owner;
};

// The platform side as the test drives it. Objects are handed to the service and freed
// by it; the test keeps guarded pointers.
struct FakeDnsSd
{
    std::optional<QString> readyFailure; // ready() raises this
    std::optional<Gate> readyGate; // ready() waits for this
    // Entries are appended and not removed, so size() counts the objects ever created. A pointer
    // turns null once the service frees its object, which leaves the count as it was.
    QList<QPointer<FakeBrowser>> browsers;
    QList<QPointer<FakeAdvertisement>> advertisements;
    // Names passed to resolve(), in call order. The fake does not answer them; a test sends the
    // resolved event itself.
    QStringList resolved;

    // The newest browser, or null when none was created or the newest has been freed. An older one
    // that still lives is not returned.
    FakeBrowser *browser() const { return browsers.isEmpty() ? nullptr : browsers.last().data(); }
    FakeAdvertisement *advertisement() const
    {
        return advertisements.isEmpty() ? nullptr : advertisements.last().data();
    }
};

QCoro::Task<void> FakeBrowser::ready()
{
    if (m_owner.readyFailure)
        throw DnsSdException(*m_owner.readyFailure);
    // With no co_await in the body, this statement is what makes the function a coroutine. The
    // exception above is therefore stored in the task and surfaces where the task is awaited, not
    // at the call.
    co_return;
}

void FakeBrowser::start()
{
    started = true;
}

void FakeBrowser::resolve(const DnsSdService &service)
{
    m_owner.resolved.append(service.name);
}

QCoro::Task<void> FakeAdvertisement::ready()
{
    // The wait comes before the failure check, so a failure set while the gate is closed still
    // takes effect once it opens.
    if (m_owner.readyGate)
        co_await MdnsCompletion::wait(m_owner.readyGate->completion);
    if (m_owner.readyFailure)
        throw DnsSdException(*m_owner.readyFailure);
}

class FakeBackend : public DnsSdBackend
{
public:
    explicit FakeBackend(FakeDnsSd &dnsSd)
        : m_dnsSd(dnsSd)
    {
    }
    std::unique_ptr<DnsSdBrowser> createBrowser(const QString &) override
    {
        auto browser = std::make_unique<FakeBrowser>(m_dnsSd);
        // The plain pointer is noted before ownership passes to the caller; afterwards this is the
        // test's way to reach the object.
        m_dnsSd.browsers.append(browser.get());
        return browser;
    }
    std::unique_ptr<DnsSdAdvertisement> createAdvertisement(const DnsSdServiceSpec &spec) override
    {
        auto advertisement = std::make_unique<FakeAdvertisement>(m_dnsSd, spec);
        m_dnsSd.advertisements.append(advertisement.get());
        return advertisement;
    }

private:
    FakeDnsSd &m_dnsSd;
};

// Scripted registry: answers, listed and helloGate decide what the service gets back, and the
// string lists record what it asked or reported, in call order.
class FakeRegistry : public MdnsRegistry
{
public:
    QCoro::Task<std::optional<Device>> helloProbe(
        QString ip, int port, std::optional<QString> expected) override
    {
        // Recorded before the gate, so a test can see that a HELLO went out while its answer is
        // still held back. The parameters are taken by value because they must outlive the
        // caller's arguments across that wait.
        probes.append(ip + u':' + QString::number(port));
        // A missing fingerprint is written as a marker instead of being skipped, which keeps this
        // list in step with probes, index by index.
        expectedFingerprints.append(expected.value_or(QStringLiteral("<none>")));
        if (helloGate)
            co_await MdnsCompletion::wait(helloGate->completion);
        // An address without an entry answers with nullopt, like a host that does not respond. The
        // lookup runs after the wait, so it sees the answers as they stand when the gate opens.
        const auto it = answers.find(ip);
        co_return it == answers.end() ? std::nullopt : std::optional<Device>(it->second);
    }
    std::optional<Device> deviceByFingerprint(const QString &fingerprint) const override
    {
        for (const Device &device : listed) {
            // Fingerprints match regardless of letter case; the tests advertise the same peer in
            // lower and in upper case.
            if (device.fingerprint.compare(fingerprint, Qt::CaseInsensitive) == 0)
                return device;
        }
        return std::nullopt;
    }
    void markMdnsPresence(const QString &fingerprint) override { presence.append(fingerprint); }
    void onMdnsLost(const QString &fingerprint, const QString &ip, int port) override
    {
        lost.append(QStringLiteral("%1 %2:%3").arg(fingerprint, ip).arg(port));
    }

    std::map<QString, Device> answers; // ip -> device that answers a HELLO there
    QList<Device> listed;
    std::optional<Gate> helloGate;
    QStringList probes;
    QStringList expectedFingerprints;
    QStringList presence;
    QStringList lost;
};

class FakeEnvironment : public MdnsEnvironment
{
public:
    QString deviceName() const override { return name; }
    QString ownFingerprint() const override { return kOwnFp; }
    QStringList localIps() const override { return ips; }

    QString name = QStringLiteral("Desk");
    QStringList ips {QStringLiteral("192.168.1.7")};
};

Device peerAt(const QString &ip, int port, const QString &fingerprint = kPeerFp)
{
    Device device;
    device.ip = ip;
    device.port = port;
    device.fingerprint = fingerprint;
    device.alias = QStringLiteral("Peer");
    return device;
}

// Without hosts, the candidate addresses have to come from the ip4 entry of the TXT data, which is
// how the ranking tests supply them.
DnsSdService resolvedService(
    const QString &name, int port, TxtAttributes txt, QStringList hosts = {})
{
    return DnsSdService {
        name, QStringLiteral("_velkor-parcelox._tcp"), port, std::move(hosts), std::move(txt)};
}

class MdnsServiceTest : public ::testing::Test
{
protected:
    MdnsServiceTest()
        : log(clock)
        , service(std::make_unique<FakeBackend>(dnsSd), registry, environment, log, clock)
    {
    }

    QStringList lines() const
    {
        QStringList out;
        for (const LogEntry &entry : *log.state())
            out.append(entry.log);
        return out;
    }

    // Starts a browse, runs the start to its end and returns the new browser. The service owns
    // that object, so the reference must not be used once the service may have freed it; a test
    // that reaches past a stop keeps a QPointer.
    FakeBrowser &browsing()
    {
        runTask(service.startBrowsing());
        EXPECT_TRUE(service.isBrowsing());
        return *dnsSd.browser();
    }

    FakeDnsSd dnsSd;
    FakeRegistry registry;
    FakeEnvironment environment;
    FakeClock clock;
    NetworkLogService log;
    // Declared last on purpose: it is constructed from the members above, so it has to be built
    // after them and destroyed before them. In the same way log needs clock ahead of it.
    MdnsService service;
};

TEST_F(MdnsServiceTest, AdvertisesOnceAndStops)
{
    // A name made of spaces alone counts as no name, and the service then advertises as "Parcelo".
    environment.name = QStringLiteral("   ");
    environment.ips = {QStringLiteral("192.168.1.7"), QStringLiteral("10.0.0.2")};
    runTask(service.ensureAdvertised(41284));
    runTask(service.ensureAdvertised(41284));

    // The second call with the same port found the running advertisement and created nothing.
    ASSERT_EQ(dnsSd.advertisements.size(), 1);
    // A reference into the advertisement, which the service owns, so it is read here before
    // stopAdvertising and not after.
    const DnsSdServiceSpec &spec = dnsSd.advertisement()->spec;
    EXPECT_EQ(spec.name, QStringLiteral("Parcelo"));
    EXPECT_EQ(spec.type, QStringLiteral("_velkor-parcelox._tcp"));
    EXPECT_EQ(spec.port, 41284);
    const TxtEntries expectedTxt {{QStringLiteral("v"), QStringLiteral("F10")},
        {QStringLiteral("fp"), kOwnFp},
        {QStringLiteral("ip4"), QStringLiteral("192.168.1.7,10.0.0.2")}};
    EXPECT_EQ(spec.txt, expectedTxt);
    EXPECT_TRUE(dnsSd.advertisement()->started);

    // A rename by the platform shows in the stop line.
    dnsSd.advertisement()->collide(QStringLiteral("Parcelo #2"));
    runTask(service.stopAdvertising());
    EXPECT_FALSE(service.isAdvertising());
    // The whole log is compared, which also proves that the repeated ensureAdvertised wrote no
    // line of its own.
    EXPECT_EQ(lines(),
        (QStringList {
            QStringLiteral("[mDNS] Advertising \"Parcelo\" on _velkor-parcelox._tcp port 41284"),
            QStringLiteral("[mDNS] Advertise name already exists: Parcelo"),
            QStringLiteral("[mDNS] Stopped advertising \"Parcelo #2\""),
        }));
}

TEST_F(MdnsServiceTest, ConcurrentAdvertiseCallsShareOneStart)
{
    dnsSd.readyGate.emplace();
    // A QCoro task runs at once up to its first suspension, so this call is already parked at the
    // gate when the second one is made.
    auto first = service.ensureAdvertised(41284);
    auto second = service.ensureAdvertised(41284);
    // stopAdvertising waits for the start in flight, then removes what it made.
    auto stop = service.stopAdvertising();
    // The gate has to open before the tasks are run to their end; with it closed, running the
    // first would wait for something that cannot happen.
    dnsSd.readyGate->open();
    runTask(std::move(first));
    runTask(std::move(second));
    runTask(std::move(stop));
    EXPECT_EQ(dnsSd.advertisements.size(), 1);
    EXPECT_FALSE(service.isAdvertising());
    EXPECT_TRUE(lines().contains(QStringLiteral("[mDNS] Stopped advertising \"Desk\"")));
}

TEST_F(MdnsServiceTest, AdvertiseFailuresLeaveNoAdvertisementAndAllowARetry)
{
    dnsSd.readyFailure = QStringLiteral("avahi-daemon is not running");
    runTask(service.ensureAdvertised(41284));
    EXPECT_FALSE(service.isAdvertising());
    EXPECT_EQ(lines(),
        QStringList {QStringLiteral("[mDNS] Advertise failed: avahi-daemon is not running")});

    // The failure must leave nothing behind that makes the service believe it is still
    // advertising, or this second call would return without a new attempt.
    dnsSd.readyFailure.reset();
    runTask(service.ensureAdvertised(41284));
    ASSERT_TRUE(service.isAdvertising());

    // A stream error ends the advertisement; the next call advertises afresh.
    QPointer<FakeAdvertisement> failed = dnsSd.advertisement();
    failed->fail(QStringLiteral("daemon went away"));
    // The teardown may need further passes of the event loop after the signal, so the test waits
    // for the state instead of reading it at once.
    ASSERT_TRUE(waitUntil([&] { return !service.isAdvertising(); }));
    // Either outcome is right: the service may already have freed the object, which makes the
    // pointer null, or it still holds one that it has stopped.
    EXPECT_TRUE(!failed || failed->stopped);
    EXPECT_TRUE(lines().contains(QStringLiteral("[mDNS] Advertise failed: daemon went away")));
    EXPECT_TRUE(lines().contains(QStringLiteral("[mDNS] Stopped advertising \"Desk\"")));
    runTask(service.ensureAdvertised(41284));
    // One for each attempt: the one whose ready() failed, the one ended by the stream error and
    // the fresh one.
    EXPECT_EQ(dnsSd.advertisements.size(), 3);
}

TEST_F(MdnsServiceTest, FoundServicesAreResolvedAndOnlyPeersOfThisProtocolProbed)
{
    FakeBrowser &browser = browsing();
    browser.found(QStringLiteral("Laptop"));
    EXPECT_EQ(dnsSd.resolved, QStringList {QStringLiteral("Laptop")});

    const QString host = QStringLiteral("192.168.1.20");
    struct Case
    {
        const char *label;
        TxtAttributes txt;
        bool probed;
    };
    // A probe is held back only by TXT data that speaks against it: our own fingerprint, or a
    // version of another family such as G2. An empty version or no TXT at all says nothing either
    // way, so those services are still probed.
    const Case cases[] = {
        {"own fingerprint", {{QStringLiteral("fp"), kOwnFp}}, false},
        {"other protocol family",
            {{QStringLiteral("v"), QStringLiteral("G2")}, {QStringLiteral("fp"), kPeerFp}}, false},
        {"empty version", {{QStringLiteral("v"), QString()}, {QStringLiteral("fp"), kPeerFp}},
            true},
        {"no TXT at all", {}, true},
    };
    for (const Case &c : cases) {
        registry.probes.clear();
        browser.resolved(resolvedService(QStringLiteral("Laptop"), 41284, c.txt, {host}));
        // Checked without running the event loop, so the first HELLO has to go out while the
        // resolved event is being delivered.
        EXPECT_EQ(!registry.probes.isEmpty(), c.probed) << c.label;
    }
}

TEST_F(MdnsServiceTest, ProbesRankedCandidatesAndLogsWhenNoneAnswers)
{
    FakeBrowser &browser = browsing();
    browser.resolved(resolvedService(QStringLiteral("Laptop"), 41284,
        {{QStringLiteral("v"), QStringLiteral("F10")}, {QStringLiteral("fp"), kPeerFp.toUpper()},
            {QStringLiteral("ip4"), QStringLiteral("10.0.0.5,192.168.1.20")}}));
    // No address has an entry in answers, so the first probe fails and the service moves on to the
    // second.
    ASSERT_TRUE(waitUntil([&] { return registry.probes.size() == 2; }));
    EXPECT_EQ(registry.probes,
        (QStringList {QStringLiteral("192.168.1.20:41284"), QStringLiteral("10.0.0.5:41284")}));
    // The expected fingerprint is passed on as it was advertised, upper case included, and is not
    // normalised on the way.
    EXPECT_EQ(registry.expectedFingerprints.first(), kPeerFp.toUpper());
    EXPECT_TRUE(waitUntil([&] {
        return lines().contains(QStringLiteral(
            "[mDNS] Could not verify any endpoint for Laptop in 192.168.1.20,10.0.0.5"));
    }));
    // Presence is marked for a peer that was confirmed, so a round without an answer must leave
    // this empty.
    EXPECT_TRUE(registry.presence.isEmpty());
}

TEST_F(MdnsServiceTest, AcceptsTheFirstAnsweringCandidate)
{
    FakeBrowser &browser = browsing();
    // The peer says its server listens on another port than it advertised.
    registry.answers[QStringLiteral("10.0.0.5")] = peerAt(QStringLiteral("10.0.0.5"), 50000);
    browser.resolved(resolvedService(QStringLiteral("Laptop"), 41284,
        {{QStringLiteral("fp"), kPeerFp},
            {QStringLiteral("ip4"), QStringLiteral("10.0.0.9,10.0.0.5")}}));
    ASSERT_TRUE(waitUntil([&] { return !registry.presence.isEmpty(); }));
    EXPECT_EQ(registry.probes,
        (QStringList {QStringLiteral("10.0.0.9:41284"), QStringLiteral("10.0.0.5:41284")}));
    // The stored endpoint takes the port the peer reported, 50000, and not the one it advertised,
    // so later use goes to where the server really listens.
    EXPECT_EQ(service.verifiedEndpoint(QStringLiteral("Laptop")),
        (MdnsEndpoint {QStringLiteral("10.0.0.5"), 50000, kPeerFp}));
    EXPECT_EQ(registry.presence, QStringList {kPeerFp});
    EXPECT_TRUE(lines().contains(
        QStringLiteral("[mDNS] Laptop advertised port 41284, but reported 50000")));
    EXPECT_TRUE(lines().contains(QStringLiteral("[mDNS] Verified Laptop at 10.0.0.5:50000")));
}

TEST_F(MdnsServiceTest, UsesAKnownEndpointWithoutAHello)
{
    FakeBrowser &browser = browsing();
    registry.listed.append(peerAt(QStringLiteral("192.168.1.20"), 41284));
    browser.resolved(resolvedService(QStringLiteral("Laptop"), 41284,
        {{QStringLiteral("fp"), kPeerFp}}, {QStringLiteral("192.168.1.20")}));
    ASSERT_TRUE(waitUntil([&] { return !registry.presence.isEmpty(); }));
    // The listed device has the same fingerprint, address and port as the resolved service, which
    // makes a HELLO needless. Its presence is marked all the same.
    EXPECT_TRUE(registry.probes.isEmpty());
    EXPECT_TRUE(lines().contains(
        QStringLiteral("[mDNS] Using known endpoint Laptop at 192.168.1.20:41284")));
}

TEST_F(MdnsServiceTest, OneVerificationPerFingerprint)
{
    FakeBrowser &browser = browsing();
    registry.helloGate.emplace();
    registry.answers[QStringLiteral("192.168.1.20")]
        = peerAt(QStringLiteral("192.168.1.20"), 41284);
    const DnsSdService service1 = resolvedService(QStringLiteral("Laptop"), 41284,
        {{QStringLiteral("fp"), kPeerFp}}, {QStringLiteral("192.168.1.20")});
    browser.resolved(service1);
    // The same device seen again (another interface, a second resolve) while the first
    // HELLO is out: it waits instead of probing again.
    DnsSdService upper = service1;
    // The same fingerprint in other letters must count as the same device, or a second
    // verification would start beside the first.
    upper.txt[QStringLiteral("fp")] = kPeerFp.toUpper();
    browser.resolved(upper);
    EXPECT_EQ(registry.probes.size(), 1);
    registry.helloGate->open();
    ASSERT_TRUE(waitUntil([&] { return !registry.presence.isEmpty(); }));
    // Counted again after the gate opened: the waiting event makes use of the first result and
    // sends no HELLO of its own.
    EXPECT_EQ(registry.probes.size(), 1);
}

TEST_F(MdnsServiceTest, LostServiceTriggersARecheckOnlyWhenVerified)
{
    FakeBrowser &browser = browsing();
    browser.lost(QStringLiteral("Never verified"));
    // Nothing was verified under this name, so there is no endpoint to hand to the registry.
    EXPECT_TRUE(registry.lost.isEmpty());

    registry.answers[QStringLiteral("192.168.1.20")]
        = peerAt(QStringLiteral("192.168.1.20"), 41284);
    browser.resolved(resolvedService(QStringLiteral("Laptop"), 41284,
        {{QStringLiteral("fp"), kPeerFp}}, {QStringLiteral("192.168.1.20")}));
    // The loss below can only be reported with an address once the endpoint is stored, so the test
    // waits for exactly that.
    ASSERT_TRUE(
        waitUntil([&] { return service.verifiedEndpoint(QStringLiteral("Laptop")).has_value(); }));
    browser.lost(QStringLiteral("Laptop"));
    EXPECT_EQ(registry.lost, QStringList {kPeerFp + QStringLiteral(" 192.168.1.20:41284")});
    EXPECT_TRUE(lines().contains(QStringLiteral("[mDNS] Lost Laptop at 192.168.1.20")));
    // The endpoint is dropped together with the service, so a second loss of the same name would
    // have nothing left to report.
    EXPECT_FALSE(service.verifiedEndpoint(QStringLiteral("Laptop")));
}

TEST_F(MdnsServiceTest, StoppingDropsEventsAndVerificationsOfTheOldBrowse)
{
    FakeBrowser &browser = browsing();
    QPointer<FakeBrowser> old(&browser);
    registry.helloGate.emplace();
    registry.answers[QStringLiteral("192.168.1.20")]
        = peerAt(QStringLiteral("192.168.1.20"), 41284);
    browser.resolved(resolvedService(QStringLiteral("Laptop"), 41284,
        {{QStringLiteral("fp"), kPeerFp}}, {QStringLiteral("192.168.1.20")}));
    // Makes sure that the HELLO is out and held at the gate. Without that, the stop would not
    // overlap a running verification and the test would prove nothing.
    ASSERT_EQ(registry.probes.size(), 1);

    runTask(service.stopBrowsing());
    EXPECT_FALSE(service.isBrowsing());
    EXPECT_TRUE(lines().contains(QStringLiteral("[mDNS] Stopped browsing _velkor-parcelox._tcp")));
    registry.helloGate->open();
    // Gives the resumed verification its chance to run, so that the empty lists below mean the
    // late answer was dropped and not just still on its way.
    QCoreApplication::processEvents();
    // The answer arrived after the browse ended: nothing is recorded.
    EXPECT_TRUE(registry.presence.isEmpty());
    EXPECT_FALSE(service.verifiedEndpoint(QStringLiteral("Laptop")));
    // The service may have freed the browser by now. If it still exists, its late event must not
    // lead to a resolve call.
    if (old) {
        old->found(QStringLiteral("Late"));
        EXPECT_TRUE(dnsSd.resolved.isEmpty());
    }
}

TEST_F(MdnsServiceTest, ResolveFailuresKeepBrowsing)
{
    FakeBrowser &browser = browsing();
    // The scope decides what an error does: a failed resolution concerns one service and is
    // logged, while a Stream error, as in the recovery tests, ends the browse.
    browser.fail(DnsSdErrorScope::ServiceResolution, QStringLiteral("timeout"));
    // The signal is raised directly, as the fake has no helper for this event.
    browser.event({DnsSdBrowseEventKind::ResolveFailed, {QStringLiteral("Laptop")}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(service.isBrowsing());
    // Still the first browser, so no recovery was started.
    EXPECT_EQ(dnsSd.browsers.size(), 1);
    EXPECT_TRUE(lines().contains(QStringLiteral("[mDNS] Resolve failed: timeout")));
    EXPECT_TRUE(lines().contains(QStringLiteral("[mDNS] Resolve failed for Laptop")));
}

TEST_F(MdnsServiceTest, BrowseRecoveryBacksOffAndGivesUpAfterThreeRetries)
{
    browsing().fail(DnsSdErrorScope::Stream, QStringLiteral("disconnected"));
    ASSERT_FALSE(service.isBrowsing());
    // Each recovery starts a browse that fails again within 60 s.
    for (const int seconds : {1, 2, 4}) {
        const qsizetype before = dnsSd.browsers.size();
        // Stops one millisecond short of the delay, 999 ms in the first round, to show that the
        // retry does not come early. The last millisecond then brings it exactly on time.
        clock.advance(std::chrono::seconds(seconds) - std::chrono::milliseconds(1));
        EXPECT_EQ(dnsSd.browsers.size(), before) << seconds;
        clock.advance(std::chrono::milliseconds(1));
        ASSERT_EQ(dnsSd.browsers.size(), before + 1) << seconds;
        ASSERT_TRUE(service.isBrowsing());
        // Fails without moving the clock, so the browse has lasted no time at all: the retry count
        // goes on and the next delay, twice as long, starts from here.
        dnsSd.browser()->fail(DnsSdErrorScope::Stream, QStringLiteral("disconnected"));
    }
    EXPECT_TRUE(lines().contains(
        QStringLiteral("[mDNS] Browse recovery stopped after 3 retries; refresh to retry")));
    clock.advance(std::chrono::minutes(1));
    // The first browse and its three recoveries; another minute adds none.
    EXPECT_EQ(dnsSd.browsers.size(), 4);

    // A refresh starts afresh; a browse that ran for a minute before failing resets the count.
    browsing();
    // Sixty seconds is just enough for the browse to count as stable, so the failure that follows
    // is met with the shortest delay of one second again.
    clock.advance(std::chrono::seconds(60));
    dnsSd.browser()->fail(DnsSdErrorScope::Stream, QStringLiteral("disconnected"));
    clock.advance(std::chrono::seconds(1));
    // The four from before, the refresh and one recovery.
    EXPECT_EQ(dnsSd.browsers.size(), 6);
}

TEST_F(MdnsServiceTest, BrowseStartFailureIsRetriedAndStopCancelsTheRetry)
{
    dnsSd.readyFailure = QStringLiteral("avahi-daemon is not running");
    runTask(service.startBrowsing());
    EXPECT_FALSE(service.isBrowsing());
    EXPECT_TRUE(
        lines().contains(QStringLiteral("[mDNS] Browse failed: avahi-daemon is not running")));

    // Cleared before the clock moves, so that the retry due after one second finds a working
    // platform.
    dnsSd.readyFailure.reset();
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(service.isBrowsing());

    runTask(service.stopBrowsing());
    dnsSd.readyFailure = QStringLiteral("avahi-daemon is not running");
    runTask(service.startBrowsing());
    runTask(service.stopBrowsing());
    clock.advance(std::chrono::seconds(10));
    // The failed start, its recovery and the second failed start. A fourth would mean that the
    // stop had left the retry timer armed.
    EXPECT_EQ(dnsSd.browsers.size(), 3) << "no recovery after stopBrowsing";
}

} // namespace
