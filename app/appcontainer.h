#pragma once

#include "app/asyncvalue.h"
#include "app/derivedvalue.h"
#include "app/dynamiccolors.h"
#include "core/records/device.h"
#include "core/records/deviceinfo.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace parcelo {

class AppWindowPresenter;
struct ContainerEntries;
class DiscoveryClient;
class DiscoveryService;
class FavoriteDevicesService;
class LanguageSwitcher;
class MdnsService;
class MulticastService;
class NearbyDevicesService;
class NetworkLogService;
class NetworkStateService;
class PairingService;
class PeerFingerprintCache;
class PeerHttpClients;
class PersistenceService;
class ReceiveController;
class ReceiveHistoryService;
class SecurityService;
class SelectedFilesService;
class SendService;
class ServerService;
class SettingsService;
class TransferProgressService;
class TransferUi;

// The values only start-up can supply. An override left unset makes reading its entry
// fail (arguments excepted: they read as an empty list).
struct AppOverrides
{
    std::shared_ptr<PersistenceService> persistence;
    std::optional<DeviceInfo> deviceRawInfo;
    std::optional<QStringList> arguments;
    // Set once detection has run; the inner value is none when the system has no colours.
    std::optional<std::optional<DynamicColors>> dynamicColors;
};

// What the container hands in besides the overrides: process-wide helpers of other
// layers. Every member may be empty.
struct AppServices
{
    // Switches the interface language when the user picks one.
    std::shared_ptr<LanguageSwitcher> languages;
    // Brings the main window forward when a second start asks for it.
    std::shared_ptr<AppWindowPresenter> window;
    // Answers the prompts of pairing, sending and receiving; none: the headless one,
    // which declines them.
    std::shared_ptr<TransferUi> transferUi;
};

// This device as peers see it, from its sources. Without a running server the port is -1
// and the alias "-"; without a local address the ip is "-".
struct OwnDeviceSources
{
    QStringList localIps;
    std::optional<int> serverPort;
    std::optional<QString> serverAlias;
    DeviceInfo deviceInfo;
    QString fingerprint;
};
Device computeOwnDevice(const OwnDeviceSources &sources);

// The state container: owns every long-lived service for the life of the process. The
// overrides exist from construction; every other entry is made, all together and in
// dependency order, by one function (build) on the first read of any of them. A failure
// there (a missing override, a service that cannot start) reaches that reader, and the next
// read tries again. Entries are torn down in the reverse order. Used on the event loop only.
//
// To add an entry: its member in ContainerEntries (containerentries.h) at the place its
// dependencies allow, its construction at the same place in build(), and an accessor here.
class AppContainer
{
public:
    explicit AppContainer(AppOverrides overrides, AppServices services = {});
    ~AppContainer();
    AppContainer(const AppContainer &) = delete;
    AppContainer &operator=(const AppContainer &) = delete;

    // Overrides. Throw ContainerError when start-up gave none.
    const std::shared_ptr<PersistenceService> &persistenceProvider() const;
    const DeviceInfo &deviceRawInfoProvider() const;
    const QStringList &argumentsProvider() const;
    const std::optional<DynamicColors> &dynamicColorsProvider() const;

    // Core services.
    SettingsService &settingsProvider();
    SecurityService &securityProvider();
    NetworkLogService &networkLogProvider();

    // Derived and asynchronous values.
    DerivedValue<DeviceInfo> &deviceInfoProvider();
    DerivedValue<Device> &ownDeviceProvider();
    AsyncValue<QString> &appVersionProvider();

    // Peer networking.
    NetworkStateService &networkStateProvider();
    ServerService &serverProvider();
    const std::shared_ptr<PeerFingerprintCache> &fingerprintCacheProvider();
    PeerHttpClients &httpClientsProvider();
    MulticastService &multicastProvider();
    DiscoveryClient &discoveryClientProvider();
    NearbyDevicesService &nearbyDevicesProvider();
    MdnsService &mdnsProvider();
    DiscoveryService &discoveryServiceProvider();

    // Pairing and transfers.
    FavoriteDevicesService &favoriteDevicesProvider();
    ReceiveHistoryService &receiveHistoryProvider();
    TransferProgressService &transferProgressProvider();
    SelectedFilesService &selectedFilesProvider();
    PairingService &pairingProvider();
    SendService &sendProvider();
    // Holds the incoming session; the server hands it the receive routes.
    ReceiveController &receiveControllerProvider();

    // True once the entries have been made; for shut-down paths that must not make them.
    bool isBuilt() const { return m_entries != nullptr; }

private:
    ContainerEntries &entries();
    // Makes every entry, in dependency order, and joins them.
    std::unique_ptr<ContainerEntries> build();

    AppOverrides m_overrides;
    AppServices m_services;
    std::unique_ptr<ContainerEntries> m_entries;
};

// The application's version as the package gives it, without a build number.
QCoro::Task<QString> readAppVersion();

} // namespace parcelo
