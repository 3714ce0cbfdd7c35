/*
 * Runs the discovery client against a fake TLS peer on loopback and checks the requests it sends,
 * the device it builds from the answer and the lines it logs. The peer's handler reads the
 * fixture's status and answer at each request, so a test sets both before it calls the client.
 * What the client says about itself comes from a fake context, either as a running server or as
 * plain settings. Tests that expect a fingerprint build a new pin cache, HTTP client and discovery
 * client for each case, so one case cannot decide the next. Failed info requests stay out of the
 * log unless a claimed fingerprint is wrong, while a hello logs its sending and its failure.
 */
#include "core/json/json.h"
#include "core/log/networklogservice.h"
#include "net/discovery/discoveryclient.h"
#include "net/http/createpeerhttpclient.h"
#include "support/clientfixtures.h"
#include "support/fakehttpspeer.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;
using Json = nlohmann::ordered_json;

namespace {

const QString kIp = QStringLiteral("127.0.0.1");

// An empty server means that none is running, and the client then describes itself by the two
// settings. Tests may change the fields between calls.
class FakeContext : public DiscoveryContext
{
public:
    std::optional<RunningServerInfo> server;
    QString deviceName = QStringLiteral("Settings Name");
    int port = 41300;

    std::optional<RunningServerInfo> runningServer() const override { return server; }
    QString deviceNameSetting() const override { return deviceName; }
    int portSetting() const override { return port; }
};

// The port is passed as JSON so that a case can give null or a number outside the port range,
// which an integer parameter for valid ports would not express. With null the key is still present
// in the answer.
Json peerAnswer(const QString &fingerprint, Json port)
{
    return Json {{"alias", "Desk"}, {"deviceModel", "Linux"}, {"deviceType", "linux"},
        {"fingerprint", fingerprint.toStdString()}, {"port", std::move(port)}, {"version", "F10"}};
}

class DiscoveryClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.listen());
        // Status and answer are read through the fixture when a request arrives, not copied here,
        // so later changes take effect without a new handler.
        peer.handler = [this](const FakeRequest &) {
            return FakeResponse {status, answer.dump().c_str()};
        };
    }

    // Takes only the text of each entry, in log order, so that tests can compare whole lists
    // without regard to the other fields of an entry.
    std::vector<QString> logLines() const
    {
        std::vector<QString> lines;
        for (const LogEntry &entry : *log.state())
            lines.push_back(entry.log);
        return lines;
    }

    std::optional<Device> fetchInfo(bool announce, std::optional<QString> expected)
    {
        return runTask(client.fetchInfo(announce, kIp, peer.port(), std::move(expected)));
    }

    // The peer presents this certificate in every test of the fixture, whatever fingerprint its
    // answer claims. The two can therefore be made to disagree.
    FakeHttpsPeer peer {QStringLiteral("peer_a")};
    const QString a = fixtureFingerprint(QStringLiteral("peer_a"));
    const QString b = fixtureFingerprint(QStringLiteral("peer_b"));
    int status = 200;
    // Members are initialised in the order of declaration, so the fingerprint used here has to
    // stay above this line.
    Json answer = peerAnswer(a, nullptr);

    std::shared_ptr<PeerFingerprintCache> pins = std::make_shared<PeerFingerprintCache>();
    std::unique_ptr<PeerHttpClient> quick = createPeerHttpClient(std::chrono::seconds(2),
        fixtureIdentity(), pins, kDefaultPeerIdleTimeout, true, std::chrono::seconds(2));
    FakeContext context;
    NetworkLogService log;
    // Built on the HTTP client above, so it must stay below it. A test that replaces quick also
    // makes its own DiscoveryClient and leaves this one alone.
    DiscoveryClient client {*quick, DeviceInfo {DeviceType::linux, QStringLiteral("Linux")},
        fixtureIdentity().certificateHash, context, log};
};

} // namespace

TEST_F(DiscoveryClientTest, FetchInfoReturnsThePeerAtTheContactedAddress)
{
    struct Case
    {
        const char *name;
        Json answeredPort;
        int expectedPort; // 0: the contacted port
    };
    const std::vector<Case> cases = {
        {"answer's own port", 50000, 50000},
        {"port 0 falls back", 0, 0},
        {"port out of range falls back", 70000, 0},
        {"no port falls back", nullptr, 0},
    };
    // A port that cannot be used does not spoil the answer. 50000 is taken as it is, but 70000
    // lies above 65535, so the device gets the port that was contacted, just as it does for 0 and
    // null.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer = peerAnswer(a, c.answeredPort);
        const std::optional<Device> device = fetchInfo(false, std::nullopt);
        ASSERT_TRUE(device.has_value());
        const Device expected {kIp, c.expectedPort ? c.expectedPort : int(peer.port()), a,
            QStringLiteral("Desk"), QStringLiteral("Linux"), DeviceType::linux};
        EXPECT_EQ(*device, expected);
    }
    // Falling back to the contacted port is not reported as a failure.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(DiscoveryClientTest, FetchInfoSendsDeviceIdAndAnnouncesOnlyWhenAsked)
{
    const QString own = fixtureIdentity().certificateHash;
    struct Case
    {
        const char *name;
        bool announce;
        std::optional<RunningServerInfo> server;
        QString expectedQuery;
    };
    // The device id is sent in all three cases. The port needs both an announcement and a running
    // server: the plain probe leaves out 41555 although a server runs, and the announcement
    // without a server has no port to give.
    const std::vector<Case> cases = {
        {"plain probe", false, RunningServerInfo {QStringLiteral("Me"), 41555},
            QStringLiteral("deviceId=") + own},
        {"announce while serving", true, RunningServerInfo {QStringLiteral("Me"), 41555},
            QStringLiteral("deviceId=") + own + QStringLiteral("&announce=true&port=41555")},
        {"announce while stopped", true, std::nullopt,
            QStringLiteral("deviceId=") + own + QStringLiteral("&announce=true")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same client serves all the cases, so it has to read the context anew at each call.
        context.server = c.server;
        // Without this the count below would include the requests of earlier cases.
        peer.requests.clear();
        ASSERT_TRUE(fetchInfo(c.announce, std::nullopt).has_value());
        ASSERT_EQ(peer.requests.size(), 1u);
        EXPECT_EQ(peer.requests[0].method, "GET");
        EXPECT_EQ(peer.requests[0].path(), QStringLiteral("/velkor/remote/info"));
        // The whole query is compared as text, so the order of its parts matters too.
        EXPECT_EQ(peer.requests[0].target.query(), c.expectedQuery);
    }
}

TEST_F(DiscoveryClientTest, FetchInfoChecksExpectedAndPresentedFingerprints)
{
    struct Case
    {
        const char *name;
        std::optional<QString> expected;
        QString claimed;
        bool found;
        QString logLine; // empty: nothing logged
    };
    const QString from = QStringLiteral(" from 127.0.0.1: ");
    // The peer's certificate is a throughout. Expecting b fails in the handshake, before any
    // answer could be compared, so nothing is logged. Expecting a while the answer claims b passes
    // the handshake and fails on the claim; the claim also differs from the certificate, but only
    // the first mismatch is logged. With no expectation, the certificate seen in TLS is what
    // exposes the claim of b.
    const std::vector<Case> cases = {
        {"expected in upper case matches", a.toUpper(), a, true, {}},
        {"certificate differs from the expected one: refused in TLS", b, b, false, {}},
        {"answer claims another fingerprint than expected", a, b, false,
            QStringLiteral("[TCP] Device fingerprint mismatch") + from + QStringLiteral("expected ")
                + a + QStringLiteral(", got ") + b},
        {"answer claims another fingerprint than its certificate", std::nullopt, b, false,
            QStringLiteral("[TCP] Certificate fingerprint mismatch") + from
                + QStringLiteral("expected DTO ") + b + QStringLiteral(", observed TLS ") + a},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new cache and a new client make sure that neither a pin nor an open connection from
        // the case before affects this one.
        pins = std::make_shared<PeerFingerprintCache>();
        quick = createPeerHttpClient(std::chrono::seconds(2), fixtureIdentity(), pins);
        DiscoveryClient fresh(*quick, DeviceInfo {DeviceType::linux, std::nullopt},
            fixtureIdentity().certificateHash, context, log);
        // The log is shared by the cases, and the check below compares its full content.
        log.clear();
        answer = peerAnswer(c.claimed, nullptr);

        const auto device = runTask(fresh.fetchInfo(false, kIp, peer.port(), c.expected));

        EXPECT_EQ(device.has_value(), c.found);
        if (c.logLine.isEmpty())
            EXPECT_TRUE(logLines().empty());
        else
            EXPECT_EQ(logLines(), std::vector<QString> {c.logLine});
    }
}

TEST_F(DiscoveryClientTest, FetchInfoFailsSilentlyOnRefusalsAndBadBodies)
{
    struct Case
    {
        const char *name;
        int status;
        Json body;
    };
    const std::vector<Case> cases = {
        {"own server answers 412", 412, Json {{"message", "Self-discovered"}}},
        {"not discoverable", 404, Json {{"message", "Not available"}}},
        {"missing version", 200, Json {{"alias", "Desk"}, {"fingerprint", a.toStdString()}}},
        {"not an object", 200, Json::array()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        status = c.status;
        answer = c.body;
        EXPECT_FALSE(fetchInfo(true, std::nullopt).has_value());
    }
    // Checked once after the loop, so a line logged in any of the cases fails the test.
    EXPECT_TRUE(logLines().empty());
}

TEST_F(DiscoveryClientTest, HelloPostsOwnDescriptionAndReturnsThePeer)
{
    context.server = RunningServerInfo {QStringLiteral("Server Alias"), 41999};
    answer = peerAnswer(a, 41284);

    const auto device = runTask(client.hello(a, kIp, peer.port()));

    ASSERT_TRUE(device.has_value());
    // The answer's port wins over the contacted one, as it does for info.
    EXPECT_EQ(device->port, 41284);
    EXPECT_EQ(device->fingerprint, a);
    ASSERT_EQ(peer.requests.size(), 1u);
    EXPECT_EQ(peer.requests[0].method, "POST");
    EXPECT_EQ(peer.requests[0].path(), QStringLiteral("/velkor/remote/hello"));
    const Json sent = Json::parse(peer.requests[0].body.toStdString());
    const Json expected = {{"alias", "Server Alias"}, {"deviceModel", "Linux"},
        {"deviceType", "linux"}, {"fingerprint", fixtureIdentity().certificateHash.toStdString()},
        {"port", 41999}, {"version", "F10"}};
    // Object keys of ordered_json keep their order and are compared in it, so this covers the
    // order of the fields as well as their values.
    EXPECT_EQ(sent, expected);
    // A hello that succeeds leaves just the line about its sending.
    EXPECT_EQ(logLines(),
        std::vector<QString> {
            QStringLiteral("[TCP] Sending /HELLO to 127.0.0.1:") + QString::number(peer.port())});
}

TEST_F(DiscoveryClientTest, OwnDescriptionFallsBackToSettingsWhileStopped)
{
    // The context starts without a server, so the alias and the port come from the settings. No
    // request is needed for this.
    const RegisterDto own = client.ownRegisterDto();
    EXPECT_EQ(own.alias, QStringLiteral("Settings Name"));
    EXPECT_EQ(own.port, 41300);
    EXPECT_EQ(own.version, QStringLiteral("F10"));
}

TEST_F(DiscoveryClientTest, HelloLogsEveryFailure)
{
    const QString prefix = QStringLiteral("[TCP] Failed /HELLO to 127.0.0.1:")
        + QString::number(peer.port()) + QStringLiteral(": ");
    struct Case
    {
        const char *name;
        int status;
        Json body;
        std::optional<QString> expected;
        QString failureStart; // the failed line starts with prefix + this
    };
    // A refusal is logged as its status in brackets and the message of its body, so 404 gives
    // "[404] Not available". The certificate case answers 200 and would succeed but for the
    // expected b. For the answer that does not map, the empty start accepts any wording after the
    // prefix.
    const std::vector<Case> cases = {
        {"not discoverable", 404, Json {{"message", "Not available"}}, std::nullopt,
            QStringLiteral("[404] Not available")},
        {"wrong version", 405, Json {{"message", "Not allowed"}}, std::nullopt,
            QStringLiteral("[405] Not allowed")},
        {"certificate refused", 200, peerAnswer(a, nullptr), b,
            QStringLiteral("Certificate of 127.0.0.1:")},
        {"answer does not map", 200, Json {{"alias", "Desk"}}, std::nullopt, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The certificate case expects b, and a pin left over from it could refuse the last case
        // before its answer is read.
        pins = std::make_shared<PeerFingerprintCache>();
        quick = createPeerHttpClient(std::chrono::seconds(2), fixtureIdentity(), pins);
        DiscoveryClient fresh(*quick, DeviceInfo {DeviceType::linux, std::nullopt},
            fixtureIdentity().certificateHash, context, log);
        log.clear();
        status = c.status;
        answer = c.body;

        EXPECT_FALSE(runTask(fresh.hello(c.expected, kIp, peer.port())).has_value());

        const std::vector<QString> lines = logLines();
        // Exactly one line for the sending and one for the failure. The assertion also guards the
        // two index accesses below.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[TCP] Sending /HELLO to ")));
        EXPECT_TRUE(lines[1].startsWith(prefix + c.failureStart)) << lines[1].toStdString();
    }
}
