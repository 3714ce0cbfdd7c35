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
class ContainerEnvironment;
class DiscoveryClient;
class DiscoveryService;
class FavoriteDevicesService;
class ReceiveHistoryService;
class SelectedFilesService;
class TransferProgressService;
class WakeLock;
class LanguageSwitcher;
class MdnsService;
class MulticastService;
class NearbyDevicesService;
class NetworkStateService;
class NetworkLogService;
class PairingRouteHandler;
class PairingService;
class ReceiveController;
class SendService;
class TransferUiHost;
class PeerFingerprintCache;
class PeerHttpClients;
class PersistenceService;
class SecurityService;
class ServerService;
class SettingsService;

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
    std::shared_ptr<TransferUiHost> transferUi;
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

// The state container: owns every long-lived service for the life of the process. Each
// entry is made on its first read (creation errors reach that reader, and the next read
// tries again); the overrides exist from construction. Used on the event loop only.
//
// To add an entry: a member holding it, an accessor named after the entry that makes it
// on first read from what it depends on, and, for a derived value, a listener on each
// watched entry that calls recompute().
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

    // True once the entry has been made; for shut-down paths that must not create one.
    bool hasMulticast() const;
    bool hasServer() const;
    bool hasSend() const;

private:
    class DnsSdControlImpl;
    struct DiscoveryAdapters;

    ContainerEnvironment &environment();
    // The server without the transfer services, for those services' own construction.
    ServerService &makeServer();
    TransferUiHost &transferUi();
    void pinPeer(const Device &device);

    OwnDeviceSources ownDeviceSources();

    AppOverrides m_overrides;
    AppServices m_services;

    std::unique_ptr<SettingsService> m_settings;
    std::unique_ptr<SecurityService> m_security;
    std::unique_ptr<NetworkLogService> m_networkLog;
    std::unique_ptr<DerivedValue<DeviceInfo>> m_deviceInfo;
    std::unique_ptr<DerivedValue<Device>> m_ownDevice;
    std::unique_ptr<AsyncValue<QString>> m_appVersion;
    std::unique_ptr<NetworkStateService> m_networkState;
    std::unique_ptr<ServerService> m_server;
    std::shared_ptr<PeerFingerprintCache> m_fingerprintCache;
    std::unique_ptr<PeerHttpClients> m_httpClients;
    std::unique_ptr<ContainerEnvironment> m_environment;
    std::unique_ptr<DnsSdControlImpl> m_dnsSdControl;
    std::unique_ptr<MulticastService> m_multicast;
    std::unique_ptr<DiscoveryClient> m_discoveryClient;
    std::unique_ptr<DiscoveryAdapters> m_adapters;
    std::unique_ptr<NearbyDevicesService> m_nearbyDevices;
    std::unique_ptr<MdnsService> m_mdns;
    std::unique_ptr<DiscoveryService> m_discoveryService;
    std::unique_ptr<FavoriteDevicesService> m_favorites;
    std::unique_ptr<ReceiveHistoryService> m_receiveHistory;
    std::unique_ptr<WakeLock> m_wakeLock;
    std::unique_ptr<TransferProgressService> m_transferProgress;
    std::unique_ptr<SelectedFilesService> m_selectedFiles;
    std::unique_ptr<PairingService> m_pairing;
    std::unique_ptr<SendService> m_send;
    std::unique_ptr<ReceiveController> m_receive;
    std::unique_ptr<PairingRouteHandler> m_receiveRoutes;
};

// The application's version as the package gives it, without a build number.
QCoro::Task<QString> readAppVersion();

} // namespace parcelo
