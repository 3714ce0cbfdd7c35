// The discovery client and the single-instance request against this program's own peer
// server, so both sides of info, hello and show are proven to speak the same protocol.

#include "core/log/networklogservice.h"
#include "net/discovery/discoveryclient.h"
#include "net/http/createpeerhttpclient.h"
#include "net/http/showrequest.h"
#include "net/server/peerregistry.h"
#include "net/server/serverservice.h"
#include "support/clientfixtures.h"
#include "testutil.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

const QString kIp = QStringLiteral("127.0.0.1");

// A port free at the moment of asking: the server service takes a fixed port, not 0.
int freePort()
{
    // Port 0 lets the system pick a free number. The probe's destructor closes it on return, so
    // the number can be bound again by the server under test.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Keeps the devices it is given in the order they arrive. Both lookups find nothing, so a device
// that a test sees in the list came in through registerDevice.
class RecordingRegistry : public PeerRegistry
{
public:
    std::vector<Device> registered;

    bool isDiscoverable() const override { return true; }
    std::optional<Device> deviceAt(const QString &) const override { return std::nullopt; }
    QCoro::Task<std::optional<Device>> probeAddress(QString, int, std::optional<QString>) override
    {
        co_return std::nullopt;
    }
    void registerDevice(Device device) override { registered.push_back(std::move(device)); }
    QCoro::Task<> updatePairedAddress(QString, QString, QString, int) override { co_return; }
};

class CountingWindow : public AppWindowPresenter
{
public:
    int shown = 0;
    void showAppWindow() override { ++shown; }
};

// Reports a running server whenever it is asked, so the client has to announce "Client Side" and
// 41999. The settings hold other values, "unused" and 0, which would turn up in the registered
// device if the client took them instead.
class FakeContext : public DiscoveryContext
{
public:
    std::optional<RunningServerInfo> runningServer() const override
    {
        return RunningServerInfo {QStringLiteral("Client Side"), 41999};
    }
    QString deviceNameSetting() const override { return QStringLiteral("unused"); }
    int portSetting() const override { return 0; }
};

class DiscoveryAgainstServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerService::Dependencies deps;
        deps.settings = [] { return SettingsState {}; };
        deps.identity = [] { return fixtureIdentity(QStringLiteral("peer_a")); };
        deps.computerName = [] { return QStringLiteral("Host"); };
        deps.deviceInfo = DeviceInfo {DeviceType::linux, QStringLiteral("Linux")};
        deps.networkLog = &serverLog;
        deps.bindAddress = QHostAddress::LocalHost;
        deps.registry = &registry;
        deps.window = &window;
        server = std::make_unique<ServerService>(std::move(deps));
        // A failed start is fatal to the set-up, and the test body is then skipped, so no test
        // talks to a port without its server.
        ASSERT_TRUE(runTask(server->start(QStringLiteral("Desk Server"), serverPort)).has_value());
    }

    // This runs after a failed set-up too. The pointer is set before the first assertion, so it
    // can be used here in that case as well.
    void TearDown() override { runTask(server->stop()); }

    const int serverPort = freePort();
    NetworkLogService serverLog;
    RecordingRegistry registry;
    CountingWindow window;
    // Declared after the log, registry and window whose addresses it receives, so it is destroyed
    // before them.
    std::unique_ptr<ServerService> server;

    std::unique_ptr<PeerHttpClient> quick = createPeerHttpClient(std::chrono::seconds(2),
        fixtureIdentity(), std::make_shared<PeerFingerprintCache>(), kDefaultPeerIdleTimeout, true,
        std::chrono::seconds(2));
    FakeContext context;
    NetworkLogService log;
    const QString serverFingerprint = fixtureFingerprint(QStringLiteral("peer_a"));
};

} // namespace

TEST_F(DiscoveryAgainstServerTest, InfoAndHelloConfirmTheServer)
{
    DiscoveryClient client(*quick, DeviceInfo {DeviceType::linux, QStringLiteral("Linux")},
        fixtureIdentity().certificateHash, context, log);
    const Device expected {kIp, serverPort, serverFingerprint, QStringLiteral("Desk Server"),
        QStringLiteral("Linux"), DeviceType::linux};

    // The upper-case expectation has to match, while the returned device carries the fingerprint
    // as the fixture spells it. Announcing is off, which leaves the single registration counted
    // below to the hello.
    EXPECT_EQ(
        runTask(client.fetchInfo(false, kIp, serverPort, serverFingerprint.toUpper())), expected);
    EXPECT_EQ(runTask(client.hello(serverFingerprint, kIp, serverPort)), expected);

    // The hello registered this device on the server side under the port it announced.
    ASSERT_EQ(registry.registered.size(), 1u);
    EXPECT_EQ(registry.registered[0].fingerprint, fixtureIdentity().certificateHash);
    EXPECT_EQ(registry.registered[0].alias, QStringLiteral("Client Side"));
    EXPECT_EQ(registry.registered[0].port, 41999);
}

TEST_F(DiscoveryAgainstServerTest, OwnServerIsNotDiscovered)
{
    // A client with the server's own fingerprint gets 412 from /info and 412 from /hello.
    DiscoveryClient self(
        *quick, DeviceInfo {DeviceType::linux, std::nullopt}, serverFingerprint, context, log);
    // No fingerprint is expected, so a mismatch cannot be what empties the result. Announcing is
    // on, so the empty registry below also shows that a refused announcement registers nothing.
    EXPECT_EQ(runTask(self.fetchInfo(true, kIp, serverPort, std::nullopt)), std::nullopt);
    EXPECT_EQ(runTask(self.hello(std::nullopt, kIp, serverPort)), std::nullopt);
    EXPECT_TRUE(registry.registered.empty());
}

TEST_F(DiscoveryAgainstServerTest, ShowRequestReachesTheRunningInstance)
{
    EXPECT_TRUE(runTask(sendShowRequest(serverPort, fixtureIdentity())));
    // Waiting for the count, not reading it once, allows for the window call arriving after the
    // answer.
    EXPECT_TRUE(waitUntil([&] { return window.shown == 1; }));
}
