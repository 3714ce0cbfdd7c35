// DNS-SD against real avahi-daemons, each in a network namespace of its own with a
// private system bus. This process talks to the daemon of host 0 (libdbus reads the
// system bus address once per process, so every test here uses that host); host 1 is
// the other device, driven with the avahi command-line tools.

#include "core/log/networklogservice.h"
#include "net/mdns/avahidnssdbackend.h"
#include "net/mdns/mdnsservice.h"
#include "netns.h"
#include "testutil.h"

#include <QNetworkInterface>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace parcelo;
using parcelo::test::NetnsLab;
using parcelo::test::runTask;
using parcelo::test::waitUntil;

namespace {

// The two fingerprints differ so that a check can tell which host a record or event belongs to.
const QString kOwnFp = QStringLiteral("1111111111111111111111111111111111111111");
const QString kPeerFp = QStringLiteral("2222222222222222222222222222222222222222");
// Limit for waits on records spreading between hosts or on a daemon stopping and returning, which
// take a varying time.
constexpr std::chrono::seconds kDiscoveryWait {20};

// Records what the service reports instead of contacting a device. A probe succeeds only for
// addresses in answersAt, so a test decides which peers can be verified.
class StubRegistry : public MdnsRegistry
{
public:
    QCoro::Task<std::optional<Device>> helloProbe(
        QString ip, int port, std::optional<QString> expected) override
    {
        // Noted before the address check, so probes that get no answer are listed too.
        probes.append(ip + u':' + QString::number(port));
        if (!answersAt.contains(ip))
            co_return std::nullopt;
        Device device;
        device.ip = ip;
        device.port = port;
        // Echoes the fingerprint the caller expects, so a peer that answers always confirms the
        // identity asked for; without one it stays empty.
        device.fingerprint = expected.value_or(QString());
        device.alias = QStringLiteral("Laptop");
        co_return device;
    }
    std::optional<Device> deviceByFingerprint(const QString &) const override
    {
        // No device is known beforehand, so the service gets no earlier address from here.
        return std::nullopt;
    }
    void markMdnsPresence(const QString &fingerprint) override { presence.append(fingerprint); }
    void onMdnsLost(const QString &fingerprint, const QString &ip, int port) override
    {
        // Tests build the same "fingerprint ip:port" text to look up an entry.
        lost.append(QStringLiteral("%1 %2:%3").arg(fingerprint, ip).arg(port));
    }

    QStringList answersAt;
    QStringList probes;
    QStringList presence;
    QStringList lost;
};

// Supplies the device name and addresses that SetUp fills in before it builds the service.
class StubEnvironment : public MdnsEnvironment
{
public:
    QString deviceName() const override { return name; }
    QString ownFingerprint() const override { return kOwnFp; }
    QStringList localIps() const override { return ips; }
    QString name;
    QStringList ips;
};

// One resolved line of `avahi-browse -p`: "=;iface;proto;name;type;domain;host;address;port;txt".
struct BrowsedService
{
    QString name;
    QString address;
    int port = 0;
    QString txt;
};

// avahi-browse writes non-alphanumeric bytes of names as \DDD (decimal).
QString unescapeAvahi(const QString &text)
{
    // Works on bytes and decodes UTF-8 only at the end, because one character may arrive as
    // several escapes. "Desk\032Peer" becomes "Desk Peer", as decimal 32 is a space.
    QByteArray out;
    const QByteArray in = text.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The bound makes sure three characters follow the backslash; a shorter tail is copied as
        // it stands.
        if (in[i] == '\\' && i + 3 < in.size()) {
            bool ok = false;
            const int code = in.mid(i + 1, 3).toInt(&ok);
            if (ok) {
                out.append(char(code));
                // Moves to the last digit, and the loop's own increment then steps past it.
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

// Takes one snapshot of the services that the given host sees: -r resolves them, -p prints
// parsable lines and -t exits after the current list. The exit status is not checked, and output
// without usable lines gives an empty list, so callers poll.
QList<BrowsedService> browseFrom(const NetnsLab &lab, int host)
{
    const NetnsLab::Result result = lab.run(host,
        {QStringLiteral("avahi-browse"), QStringLiteral("-rpt"),
            QStringLiteral("_velkor-parcelox._tcp")});
    QList<BrowsedService> services;
    for (const QString &line : QString::fromUtf8(result.out).split(u'\n')) {
        const QStringList fields = line.split(u';');
        // Only "=" lines carry a resolved address; the check for ten fields keeps the indexes up
        // to 9 valid.
        if (fields.size() < 10 || fields[0] != u'=')
            continue;
        // TXT is the last field and may itself contain semicolons, so the split pieces are joined
        // again.
        services.append(
            {unescapeAvahi(fields[3]), fields[7], fields[8].toInt(), fields.mid(9).join(u';')});
    }
    return services;
}

// Browses anew on each call, which makes it fit for polling. The same service can be listed once
// per interface and protocol; the first exact name match is returned.
std::optional<BrowsedService> findBrowsed(const NetnsLab &lab, int host, const QString &name)
{
    for (const BrowsedService &service : browseFrom(lab, host)) {
        if (service.name == name)
            return service;
    }
    return std::nullopt;
}

// Shares one lab of two hosts across the suite, while each test gets its own service, registry,
// environment and log. Records in the daemons outlast a test, so tests have to withdraw what they
// publish.
class MdnsAvahiTest : public ::testing::Test
{
protected:
    // Leaves one of three outcomes for SetUp to act on: a reason to skip, a setup error, or a
    // running lab.
    static void SetUpTestSuite()
    {
        if (const auto reason = NetnsLab::skipReason()) {
            s_skipReason = *reason;
            return;
        }
        // A missing program fails the tests (start() names it), it never skips them.
        s_lab = new NetnsLab(NetnsLab::Options {2, true});
        if (!s_lab->start()) {
            s_skipReason.clear();
            s_setupError = s_lab->error();
            return;
        }
        // Runs before SetUp creates the first backend, so the bus address is in place by the time
        // a connection is opened.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", s_lab->host(0).busAddress.toUtf8());
    }
    static void TearDownTestSuite()
    {
        // Also runs after a skipped or failed setup; deleting a null pointer does nothing.
        delete s_lab;
        s_lab = nullptr;
    }

    void SetUp() override
    {
        if (!s_skipReason.isEmpty())
            GTEST_SKIP() << s_skipReason.toStdString();
        // A fatal failure here keeps the test body from running, and service stays null.
        ASSERT_TRUE(s_setupError.isEmpty()) << s_setupError.toStdString();
        environment.name = QStringLiteral("Desk Peer");
        environment.ips = {lab().host(0).ip};
        service = std::make_unique<MdnsService>(
            std::make_unique<AvahiDnsSdBackend>(), registry, environment, log);
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped or failed, and then there is no service to stop.
        if (service) {
            runTask(service->stopBrowsing());
            runTask(service->stopAdvertising());
            service.reset();
        }
    }

    NetnsLab &lab() { return *s_lab; }
    QString logText() const
    {
        QStringList lines;
        for (const LogEntry &entry : *log.state())
            lines.append(entry.log);
        return lines.join(u'\n');
    }
    // Compares the whole line; loggedStartingWith is for messages whose ending varies.
    bool logged(const QString &line) const
    {
        for (const LogEntry &entry : *log.state()) {
            if (entry.log == line)
                return true;
        }
        return false;
    }
    bool loggedStartingWith(const QString &prefix) const
    {
        for (const LogEntry &entry : *log.state()) {
            if (entry.log.startsWith(prefix))
                return true;
        }
        return false;
    }

    static inline NetnsLab *s_lab = nullptr;
    static inline QString s_skipReason;
    static inline QString s_setupError;

    StubRegistry registry;
    StubEnvironment environment;
    NetworkLogService log;
    // Declared last and so destroyed first, while the registry, environment and log passed to it
    // still exist.
    std::unique_ptr<MdnsService> service;
};

TEST_F(MdnsAvahiTest, AnotherHostSeesTheAdvertisementWithItsTxt)
{
    runTask(service->ensureAdvertised(41284));
    ASSERT_TRUE(service->isAdvertising());
    EXPECT_TRUE(logged(
        QStringLiteral("[mDNS] Advertising \"Desk Peer\" on _velkor-parcelox._tcp port 41284")));

    // Filled inside the wait condition, so the checks below look at the same snapshot that ended
    // the wait.
    std::optional<BrowsedService> seen;
    ASSERT_TRUE(waitUntil(
        [&] { return (seen = findBrowsed(lab(), 1, QStringLiteral("Desk Peer"))).has_value(); },
        kDiscoveryWait));
    EXPECT_EQ(seen->address, lab().host(0).ip);
    EXPECT_EQ(seen->port, 41284);
    // avahi-browse quotes each TXT string and puts a blank between them, so this also fixes the
    // order v, fp, ip4.
    EXPECT_EQ(
        seen->txt, QStringLiteral("\"v=F10\" \"fp=%1\" \"ip4=%2\"").arg(kOwnFp, lab().host(0).ip));

    runTask(service->stopAdvertising());
    EXPECT_TRUE(logged(QStringLiteral("[mDNS] Stopped advertising \"Desk Peer\"")));
    // Looks from host 1 again, since the log line alone would not show that the withdrawal reached
    // the network.
    EXPECT_TRUE(waitUntil(
        [&] { return !findBrowsed(lab(), 1, QStringLiteral("Desk Peer")); }, kDiscoveryWait));
}

TEST_F(MdnsAvahiTest, RenamesItselfWhenAnotherHostHoldsTheName)
{
    QProcess *holder = lab().spawn(1,
        {QStringLiteral("avahi-publish"), QStringLiteral("-s"), QStringLiteral("Desk Peer"),
            QStringLiteral("_velkor-parcelox._tcp"), QStringLiteral("41300"),
            QStringLiteral("v=F10")});
    ASSERT_NE(holder, nullptr);
    // Host 0 must see the holder's record first; otherwise the two hosts could race for the name
    // and the wrong one might be renamed.
    ASSERT_TRUE(
        waitUntil([&] { return findBrowsed(lab(), 0, QStringLiteral("Desk Peer")).has_value(); },
            kDiscoveryWait));

    runTask(service->ensureAdvertised(41284));
    ASSERT_TRUE(
        waitUntil([&] { return findBrowsed(lab(), 1, QStringLiteral("Desk Peer #2")).has_value(); },
            kDiscoveryWait));
    EXPECT_TRUE(waitUntil([&] {
        return logged(QStringLiteral("[mDNS] Advertise name already exists: Desk Peer"));
    })) << logText().toStdString();
    runTask(service->stopAdvertising());
    // Stopping names the service as it was actually published, not the configured "Desk Peer".
    EXPECT_TRUE(logged(QStringLiteral("[mDNS] Stopped advertising \"Desk Peer #2\"")));
    holder->terminate();
    holder->waitForFinished(3000);
    // Leave no record behind for the tests that follow.
    EXPECT_TRUE(waitUntil(
        [&] { return !findBrowsed(lab(), 0, QStringLiteral("Desk Peer")); }, kDiscoveryWait));
}

// Follows a peer through its whole stay: its record leads to a probe, the answer to a verified
// endpoint and a presence mark, and its departure to a loss report with the same fingerprint,
// address and port.
TEST_F(MdnsAvahiTest, BrowsingVerifiesAnotherHostAndNoticesWhenItLeaves)
{
    const QString peerIp = lab().host(1).ip;
    // Set before browsing starts, because a probe made earlier would find no answering address.
    registry.answersAt = {peerIp};
    QProcess *peer = lab().spawn(1,
        {QStringLiteral("avahi-publish"), QStringLiteral("-s"), QStringLiteral("Laptop"),
            QStringLiteral("_velkor-parcelox._tcp"), QStringLiteral("41300"),
            QStringLiteral("v=F10"), QStringLiteral("fp=") + kPeerFp,
            QStringLiteral("ip4=") + peerIp});
    ASSERT_NE(peer, nullptr);

    runTask(service->startBrowsing());
    ASSERT_TRUE(service->isBrowsing());
    ASSERT_TRUE(
        waitUntil([&] { return service->verifiedEndpoint(QStringLiteral("Laptop")).has_value(); },
            kDiscoveryWait));
    // The fingerprint can only come from the peer's fp entry, as the stub merely echoes what it is
    // asked for; port 41300 differs from the 41284 used for own advertisements.
    EXPECT_EQ(*service->verifiedEndpoint(QStringLiteral("Laptop")),
        (MdnsEndpoint {peerIp, 41300, kPeerFp}));
    EXPECT_EQ(registry.probes.first(), peerIp + QStringLiteral(":41300"));
    EXPECT_TRUE(registry.presence.contains(kPeerFp));
    EXPECT_TRUE(logged(QStringLiteral("[mDNS] Verified Laptop at %1:41300").arg(peerIp)));

    // avahi-publish keeps its record only while it runs, so ending it withdraws the service.
    peer->terminate();
    const QString lostLaptop = QStringLiteral("%1 %2:41300").arg(kPeerFp, peerIp);
    ASSERT_TRUE(waitUntil([&] { return registry.lost.contains(lostLaptop); }, kDiscoveryWait))
        << logText().toStdString();
    EXPECT_TRUE(logged(QStringLiteral("[mDNS] Lost Laptop at %1").arg(peerIp)));
}

TEST_F(MdnsAvahiTest, SurvivesTheDaemonGoingAwayAndUsesItAgainWhenBack)
{
    // A short unit lets the three retries run out well within the wait below.
    service->setBrowseRecoveryUnit(std::chrono::milliseconds(100));
    runTask(service->startBrowsing());
    ASSERT_TRUE(service->isBrowsing());

    lab().stopAvahi(0);
    ASSERT_TRUE(waitUntil([&] { return !service->isBrowsing(); }, kDiscoveryWait));
    // Only the prefix is compared, as the rest is the reason for the failure.
    EXPECT_TRUE(loggedStartingWith(QStringLiteral("[mDNS] Browse failed: ")));
    // Each recovery fails at once while the daemon is away, then recovery gives up.
    ASSERT_TRUE(waitUntil(
        [&] {
            return logged(
                QStringLiteral("[mDNS] Browse recovery stopped after 3 retries; refresh to retry"));
        },
        kDiscoveryWait));
    // With the daemon gone the call has to return normally and leave the service not advertising,
    // with the cause in the log.
    runTask(service->ensureAdvertised(41284));
    EXPECT_FALSE(service->isAdvertising());
    EXPECT_TRUE(logged(QStringLiteral("[mDNS] Advertise failed: avahi-daemon is not running")));

    ASSERT_TRUE(lab().startAvahi(0)) << lab().error().toStdString();
    // The client waits for the daemon on the bus and picks it up without polling.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Automatic recovery has given up by now, so browsing is requested again on each poll
            // until the daemon is usable.
            runTask(service->startBrowsing());
            return service->isBrowsing();
        },
        kDiscoveryWait));
    // Asked for again because the call made during the outage failed.
    runTask(service->ensureAdvertised(41284));
    EXPECT_TRUE(service->isAdvertising());
    EXPECT_TRUE(
        waitUntil([&] { return findBrowsed(lab(), 1, QStringLiteral("Desk Peer")).has_value(); },
            kDiscoveryWait));
}

TEST_F(MdnsAvahiTest, EnteringAHostShowsItsAddressOnly)
{
    // Reads the interfaces afresh on each call, so the same lambda shows the difference between
    // inside and outside.
    const auto addresses = [] {
        QStringList out;
        for (const QHostAddress &address : QNetworkInterface::allAddresses())
            out.append(address.toString());
        return out;
    };
    {
        // The namespace is left when this object goes out of scope, so the inner block must close
        // before the last check; a failed assertion also leaves it on the way out.
        const NetnsLab::Entered inside = lab().enter(0);
        ASSERT_TRUE(inside.ok());
        EXPECT_TRUE(addresses().contains(lab().host(0).ip));
        EXPECT_FALSE(addresses().contains(lab().host(1).ip));
    }
    EXPECT_FALSE(addresses().contains(lab().host(0).ip))
        << "back in the namespace the test started in";
}

} // namespace
