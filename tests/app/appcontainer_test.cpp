/*
 * Checks how the container turns a set of overrides into services that are made on first read and
 * then kept. The fixture opens one store per test and hands it over through fullOverrides(), and
 * the tests then read entries and compare identity, values or error messages. Some tests start
 * real servers on fixed local ports to see the own device follow them, or to let two containers
 * talk to each other. The last ones exercise computeOwnDevice, DerivedValue and AsyncValue without
 * a container.
 */
#include "app/appcontainer.h"
#include "app/containererror.h"
#include "app/readdeviceinfo.h"
#include "core/log/networklogservice.h"
#include "core/persistence/persistenceservice.h"
#include "core/security/identity.h"
#include "core/security/securityservice.h"
#include "core/settings/settingsservice.h"
#include "net/http/peerhttpclients.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/server/serverservice.h"
#include "testutil.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/pairing/pairingservice.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace parcelo;
using parcelo::test::runTask;

namespace {

// Key generation is slow: every store in this file gets the same identity.
const StoredSecurityContext &sharedIdentity()
{
    static const StoredSecurityContext identity = generateSecurityContext();
    return identity;
}

class AppContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        PersistenceOptions options;
        options.configDir = m_dir.filePath(QStringLiteral("config"));
        options.appSupportDir = m_dir.filePath(QStringLiteral("data"));
        // This name comes back as the device name in the settings, which a later test relies on.
        options.computerName = [] { return QStringLiteral("test-box"); };
        options.generateIdentity = [] { return sharedIdentity(); };
        m_persistence = runTask(PersistenceService::open(options));
    }

    // Returns a fresh copy, so a test can change or reset one field without touching the others.
    // The store is a shared pointer, so containers built from these copies within one test work on
    // the same store.
    AppOverrides fullOverrides() const
    {
        AppOverrides overrides;
        overrides.persistence = m_persistence;
        overrides.deviceRawInfo = DeviceInfo {DeviceType::linux, QStringLiteral("Test OS 1")};
        overrides.arguments = QStringList {QStringLiteral("-v")};
        overrides.dynamicColors = std::optional<DynamicColors> {};
        return overrides;
    }

    // Declared before the store, so it is destroyed after it and the folder outlasts the fixture's
    // hold on the service.
    QTemporaryDir m_dir;
    std::shared_ptr<PersistenceService> m_persistence;
};

TEST_F(AppContainerTest, MissingOverridesRaiseTheirErrors)
{
    // Building a container without overrides is allowed; the errors come from the reads.
    AppContainer container {AppOverrides {}};
    // Turns a read into its error text so it can be compared in one line. A read that succeeds
    // gives "no error", and an exception of another type passes through and fails the test.
    const auto messageOf = [](const auto &read) -> std::string {
        try {
            read();
        } catch (const ContainerError &e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(
        messageOf([&] { container.persistenceProvider(); }), "persistenceProvider not initialized");
    EXPECT_EQ(messageOf([&] { container.deviceRawInfoProvider(); }),
        "deviceRawInfoProvider not initialized");
    EXPECT_EQ(messageOf([&] { container.dynamicColorsProvider(); }), "not initialized");
    // Entries that read a missing override fail the same way, and nothing is made.
    EXPECT_EQ(
        messageOf([&] { container.settingsProvider(); }), "persistenceProvider not initialized");
    // A read that failed on its way must not leave a half-made entry behind.
    EXPECT_FALSE(container.isBuilt());
    AppOverrides noRawInfo = fullOverrides();
    // One override is taken out of an otherwise full set, to show that the error names the
    // override that was needed and not the entry that was read.
    noRawInfo.deviceRawInfo.reset();
    AppContainer withoutRawInfo {noRawInfo};
    EXPECT_EQ(messageOf([&] { withoutRawInfo.deviceInfoProvider(); }),
        "deviceRawInfoProvider not initialized");
    // The arguments are the one override with a default.
    EXPECT_TRUE(container.argumentsProvider().isEmpty());
}

TEST_F(AppContainerTest, OverridesAreHandedOutAsGiven)
{
    AppOverrides overrides = fullOverrides();
    // The inner optional is filled here, unlike in fullOverrides(), so the colour can be followed
    // through to the provider.
    overrides.dynamicColors
        = std::optional<DynamicColors> {DynamicColors {ArgbColor {0xFF112233u}}};
    AppContainer container {overrides};
    // Compares pointers: the container must hand out the very same service, not a second one on
    // the same folder.
    EXPECT_EQ(container.persistenceProvider(), m_persistence);
    EXPECT_EQ(container.deviceRawInfoProvider().deviceModel, QStringLiteral("Test OS 1"));
    EXPECT_EQ(container.argumentsProvider(), QStringList {QStringLiteral("-v")});
    ASSERT_TRUE(container.dynamicColorsProvider().has_value());
    EXPECT_EQ(container.dynamicColorsProvider()->seed.argb, 0xFF112233u);
}

TEST_F(AppContainerTest, EntriesAreMadeOnFirstReadAndThenKept)
{
    AppContainer container {fullOverrides()};
    EXPECT_FALSE(container.isBuilt());
    // Comparing addresses proves that the second read returns the first object; equal contents
    // would not show that.
    EXPECT_EQ(&container.settingsProvider(), &container.settingsProvider());
    EXPECT_TRUE(container.isBuilt());
    EXPECT_EQ(&container.securityProvider(), &container.securityProvider());
    EXPECT_EQ(&container.networkLogProvider(), &container.networkLogProvider());
    EXPECT_EQ(container.fingerprintCacheProvider(), container.fingerprintCacheProvider());
    // The clients share the container's one pin cache.
    EXPECT_EQ(container.httpClientsProvider().pins(), container.fingerprintCacheProvider());
    EXPECT_EQ(container.settingsProvider().state().deviceName, QStringLiteral("test-box"));
    EXPECT_EQ(container.securityProvider().state(), sharedIdentity());
}

TEST_F(AppContainerTest, DeviceInfoIsThisPlatformWithTheRawModel)
{
    AppContainer container {fullOverrides()};
    // The expected type is kOwnDeviceType and not the one in the raw info; the raw info
    // contributes the model.
    EXPECT_EQ(container.deviceInfoProvider().state(),
        (DeviceInfo {kOwnDeviceType, QStringLiteral("Test OS 1")}));
}

TEST_F(AppContainerTest, OwnDeviceWithoutServerOrAddress)
{
    AppContainer container {fullOverrides()};
    const Device own = container.ownDeviceProvider().state();
    // With no address known and no server running, placeholders stand in: "-" for the text fields
    // and -1 for the port. The fingerprint and the model do not depend on the server and are
    // already filled in.
    EXPECT_EQ(own.ip, QStringLiteral("-"));
    EXPECT_EQ(own.port, -1);
    EXPECT_EQ(own.alias, QStringLiteral("-"));
    EXPECT_EQ(own.fingerprint, sharedIdentity().certificateHash);
    EXPECT_EQ(own.deviceModel, QStringLiteral("Test OS 1"));
    EXPECT_EQ(own.deviceType, kOwnDeviceType);
}

TEST_F(AppContainerTest, OwnDeviceFollowsTheServerWithoutBeingReadAgain)
{
    AppContainer container {fullOverrides()};
    // Bound once and never fetched again, so any new value seen below must have been pushed by the
    // server's changes.
    DerivedValue<Device> &own = container.ownDeviceProvider();
    std::vector<int> toldPorts;
    // The listener gets the previous and the next value. It is not called on registration, so the
    // initial -1 does not show up in the list.
    own.addListener([&](const Device &, const Device &next) { toldPorts.push_back(next.port); });

    // Ports well away from the default, so no other test's server is in the way.
    runTask(container.serverProvider().start(QStringLiteral("Desk"), 47311));
    EXPECT_EQ(own.state().port, 47311);
    EXPECT_EQ(own.state().alias, QStringLiteral("Desk"));
    // A restart passes through the stopped state, so watchers see -1 before the new port.
    runTask(container.serverProvider().restartWith(QStringLiteral("Desk"), 47312));
    EXPECT_EQ(own.state().port, 47312);
    runTask(container.serverProvider().stop());
    EXPECT_EQ(own.state().port, -1);
    EXPECT_EQ(own.state().alias, QStringLiteral("-"));
    // Told once per distinct value, never for an unchanged device.
    EXPECT_EQ(toldPorts, (std::vector<int> {47311, -1, 47312, -1}));
}

TEST_F(AppContainerTest, DiscoveryReadsThePairedDevicesStore)
{
    AppContainer container {fullOverrides()};
    FavoriteDevice paired;
    paired.id = QStringLiteral("id1");
    paired.fingerprint = QStringLiteral("ff");
    paired.ip = QStringLiteral("10.0.0.2");
    paired.port = 41284;
    paired.alias = QStringLiteral("Phone");
    runTask(container.favoriteDevicesProvider().addOrReplace(paired));
    // The registry writes changed addresses back into the same store.
    runTask(container.nearbyDevicesProvider().updatePairedAddress(
        QStringLiteral("ff"), QStringLiteral("Phone"), QStringLiteral("10.0.0.9"), 41284));
    // Still a single entry: the new address replaced the old one under the same fingerprint
    // instead of adding a second device.
    ASSERT_EQ(container.favoriteDevicesProvider().state()->size(), 1);
    EXPECT_EQ(container.favoriteDevicesProvider().state()->first().ip, QStringLiteral("10.0.0.9"));
}

// A started container answers the pair route through its pairing service; without screens
// nobody can approve, so the request is declined and neither side stores the other.
TEST(AppContainerPairingTest, HeadlessReceiverDeclinesPairing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Puts each side in its own subfolder, named after it, because two services must not work on
    // one folder. The name doubles as the computer name.
    const auto openStore = [&dir](const QString &name) {
        PersistenceOptions options;
        options.configDir = dir.filePath(name + QStringLiteral("/config"));
        options.appSupportDir = dir.filePath(name + QStringLiteral("/data"));
        options.computerName = [name] { return name; };
        // Each side needs its own certificate: peers are told apart by it.
        return runTask(PersistenceService::open(options));
    };
    // Leaves the arguments unset, which is fine because they default to an empty list.
    const auto overridesFor = [](std::shared_ptr<PersistenceService> persistence) {
        AppOverrides overrides;
        overrides.persistence = std::move(persistence);
        overrides.deviceRawInfo = DeviceInfo {DeviceType::linux, QStringLiteral("Test OS 1")};
        overrides.dynamicColors = std::optional<DynamicColors> {};
        return overrides;
    };
    AppContainer requester {overridesFor(openStore(QStringLiteral("requester")))};
    AppContainer receiver {overridesFor(openStore(QStringLiteral("receiver")))};
    runTask(requester.serverProvider().start(QStringLiteral("Requester"), 47321));
    // The receiver has to be listening before the request is sent.
    runTask(receiver.serverProvider().start(QStringLiteral("Receiver"), 47322));

    Device target;
    target.ip = QStringLiteral("127.0.0.1");
    target.port = 47322;
    // Taken from the receiver's real identity, so the target describes the certificate that this
    // server actually holds.
    target.fingerprint = receiver.securityProvider().state().certificateHash;
    target.alias = QStringLiteral("Receiver");
    target.deviceType = DeviceType::linux;
    runTask(requester.pairingProvider().requestPairing(target, false));

    EXPECT_TRUE(requester.favoriteDevicesProvider().state()->isEmpty());
    EXPECT_TRUE(receiver.favoriteDevicesProvider().state()->isEmpty());
    // Held in a local so that begin and end below come from the same list, even if the service
    // replaces its state.
    const NetworkLogList log = receiver.networkLogProvider().state();
    // Matches the start of the entry only, so text after the requester's name does not matter. The
    // alias in it shows that the request really arrived, which two empty stores alone would not
    // prove.
    EXPECT_TRUE(std::any_of(log->begin(), log->end(), [](const auto &entry) {
        return entry.log.startsWith(QStringLiteral("[TCP] Declined pairing with Requester"));
    }));
    runTask(requester.serverProvider().stop());
    runTask(receiver.serverProvider().stop());
}

TEST(ComputeOwnDeviceTest, TakesFirstAddressAndRunningServer)
{
    OwnDeviceSources sources;
    // Two addresses, so that the test can tell the first from the last.
    sources.localIps = {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")};
    sources.serverPort = 41285;
    sources.serverAlias = QStringLiteral("Desk");
    // A device without a model is valid, and the gap is passed on as nullopt instead of a
    // placeholder text.
    sources.deviceInfo = DeviceInfo {DeviceType::linux, std::nullopt};
    sources.fingerprint = QStringLiteral("ab");
    const Device own = computeOwnDevice(sources);
    EXPECT_EQ(own.ip, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(own.port, 41285);
    EXPECT_EQ(own.alias, QStringLiteral("Desk"));
    EXPECT_EQ(own.deviceModel, std::nullopt);
}

TEST(DerivedValueTest, TellsWatchersOnlyWhenTheValueChanges)
{
    int source = 1;
    // The function reads source by reference, but a change to it goes unnoticed until recompute()
    // is called. The value is already 10 before the first recompute, so that one tells nobody;
    // with source at 2 the result goes from 10 to 20 and the listener runs once.
    DerivedValue<int> value([&] { return source * 10; });
    int told = 0;
    value.addListener([&](const int &, const int &) { ++told; });
    value.recompute();
    EXPECT_EQ(told, 0);
    source = 2;
    value.recompute();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(value.state(), 20);
}

TEST(DerivedValueTest, ListStatesCompareByIdentity)
{
    using List = std::shared_ptr<const std::vector<int>>;
    // Shared pointers compare by address. The old list is still held while the new one is made, so
    // the two addresses cannot coincide.
    DerivedValue<List> value([] {
        return std::make_shared<const std::vector<int>>(std::vector<int> {1, 2});
    });
    int told = 0;
    value.addListener([&](const List &, const List &) { ++told; });
    // Same contents, new object: watchers of lists are told of every replacement.
    value.recompute();
    value.recompute();
    EXPECT_EQ(told, 2);
}

TEST(AsyncValueTest, HoldsNothingUntilLoadedAndNothingAfterAFailure)
{
    AsyncValue<QString> version(&readAppVersion);
    // Loading is asynchronous, so the state may be read as final only once isLoading() turns
    // false.
    EXPECT_TRUE(parcelo::test::waitUntil([&] { return !version.isLoading(); }));
    ASSERT_TRUE(version.state().has_value());
    EXPECT_EQ(*version.state(), QStringLiteral(PARCELO_VERSION));

    // The co_return after the throw is what makes this lambda a coroutine. Without it the
    // exception would leave the call directly instead of travelling in the task.
    AsyncValue<QString> failing([]() -> QCoro::Task<QString> {
        throw std::runtime_error("no package information");
        co_return QString();
    });
    EXPECT_TRUE(parcelo::test::waitUntil([&] { return !failing.isLoading(); }));
    EXPECT_TRUE(failing.hasFailed());
    EXPECT_FALSE(failing.state().has_value());
}

} // namespace
