#include "app/appcontainer.h"

#include "app/containerenvironment.h"
#include "app/containererror.h"
#include "app/favoritespairedaccess.h"
#include "app/headlesstransferuihost.h"
#include "app/readdeviceinfo.h"
#include "core/async/rundetached.h"
#include "core/log/networklogservice.h"
#include "core/persistence/persistenceservice.h"
#include "core/records/apiroute.h"
#include "core/security/securityservice.h"
#include "core/settings/settingsservice.h"
#include "net/discovery/discoveryclient.h"
#include "net/discovery/discoveryservice.h"
#include "net/discovery/mdnsservicecontrol.h"
#include "net/http/peerfingerprintcache.h"
#include "net/http/peerhttpclients.h"
#include "net/mdns/avahidnssdbackend.h"
#include "net/mdns/mdnsservice.h"
#include "net/multicast/multicastservice.h"
#include "net/nearby/discoveryclientprobes.h"
#include "net/nearby/multicastservicecontrol.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/nearby/serverpeerregistry.h"
#include "net/network/networkstateservice.h"
#include "net/server/peerregistry.h"
#include "net/server/serverservice.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/pairing/pairingroutehandler.h"
#include "transfer/pairing/pairingservice.h"
#include "transfer/progress/screensaverwakelock.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/receivecontroller.h"
#include "transfer/selection/selectedfilesservice.h"
#include "transfer/send/sendservice.h"

#include <QCoreApplication>
#include <QDateTime>

namespace parcelo {

namespace {

const QString kNoValue = QStringLiteral("-");
constexpr int kNoServerPort = -1;

const Logger &receiveLogger()
{
    static const Logger logger(QStringLiteral("Receive"));
    return logger;
}

const Logger &mdnsLogger()
{
    static const Logger logger(QStringLiteral("Mdns"));
    return logger;
}

// The receiver's cancel goes out on the quick client; nobody waits for its answer.
QCoro::Task<> postCancel(PeerHttpClient &client, PeerHttpRequest request)
{
    co_await client.send(std::move(request));
}

} // namespace

Device computeOwnDevice(const OwnDeviceSources &sources)
{
    Device device;
    device.ip = sources.localIps.isEmpty() ? kNoValue : sources.localIps.constFirst();
    device.port = sources.serverPort.value_or(kNoServerPort);
    device.fingerprint = sources.fingerprint;
    device.alias = sources.serverAlias.value_or(kNoValue);
    device.deviceModel = sources.deviceInfo.deviceModel;
    device.deviceType = kOwnDeviceType;
    return device;
}

QCoro::Task<QString> readAppVersion()
{
    // The build's own version; no build number is part of it.
    co_return QStringLiteral(PARCELO_VERSION);
}

// The server's view of DNS-SD. The server is made before the DNS-SD service may be
// needed, so the service is taken from the container only when the server calls.
class AppContainer::DnsSdControlImpl final : public DnsSdControl
{
public:
    explicit DnsSdControlImpl(AppContainer &container)
        : m_container(container)
    {
    }

    // Not waited for: DNS-SD failures stay inside the DNS-SD service.
    void startAdvertising(int port) override
    {
        runDetached(m_container.mdnsProvider().ensureAdvertised(port), mdnsLogger());
    }
    void startBrowsing() override
    {
        runDetached(m_container.mdnsProvider().startBrowsing(), mdnsLogger());
    }
    QCoro::Task<> stopAdvertising() override
    {
        co_await m_container.mdnsProvider().stopAdvertising();
    }
    QCoro::Task<> stopBrowsing() override { co_await m_container.mdnsProvider().stopBrowsing(); }

private:
    AppContainer &m_container;
};

// The adapters through which the registry, the server and discovery reach each other.
struct AppContainer::DiscoveryAdapters
{
    std::unique_ptr<DiscoveryClientProbes> probes;
    std::unique_ptr<MulticastServiceControl> multicast;
    std::unique_ptr<ServerPeerRegistry> serverRegistry;
    std::unique_ptr<MdnsServiceControl> mdns;
    std::unique_ptr<FavoritesPairedAccess> paired;
};

AppContainer::AppContainer(AppOverrides overrides, AppServices services)
    : m_overrides(std::move(overrides))
    , m_services(std::move(services))
{
}

AppContainer::~AppContainer()
{
    // The server calls into the receive routes, which use the transfer services.
    if (m_server)
        m_server->setReceiveHandler(nullptr);
    m_receiveRoutes.reset();
    m_receive.reset();
    m_send.reset();
    m_pairing.reset();
    // Users first: discovery uses the registry, which the server and multicast reach.
    m_discoveryService.reset();
    m_mdns.reset();
    if (m_server)
        m_server->setRegistry(nullptr);
    if (m_multicast)
        m_multicast->setPeerSink(nullptr);
    m_adapters.reset();
    m_nearbyDevices.reset();
    m_transferProgress.reset();
}

ContainerEnvironment &AppContainer::environment()
{
    if (!m_environment)
        m_environment = std::make_unique<ContainerEnvironment>(*this);
    return *m_environment;
}

const std::shared_ptr<PersistenceService> &AppContainer::persistenceProvider() const
{
    if (!m_overrides.persistence)
        throw ContainerError("persistenceProvider not initialized");
    return m_overrides.persistence;
}

const DeviceInfo &AppContainer::deviceRawInfoProvider() const
{
    if (!m_overrides.deviceRawInfo)
        throw ContainerError("deviceRawInfoProvider not initialized");
    return *m_overrides.deviceRawInfo;
}

const QStringList &AppContainer::argumentsProvider() const
{
    static const QStringList none;
    return m_overrides.arguments ? *m_overrides.arguments : none;
}

const std::optional<DynamicColors> &AppContainer::dynamicColorsProvider() const
{
    if (!m_overrides.dynamicColors)
        throw ContainerError("not initialized");
    return *m_overrides.dynamicColors;
}

SettingsService &AppContainer::settingsProvider()
{
    if (!m_settings)
        m_settings = std::make_unique<SettingsService>(persistenceProvider(), m_services.languages);
    return *m_settings;
}

SecurityService &AppContainer::securityProvider()
{
    if (!m_security)
        m_security = std::make_unique<SecurityService>(*persistenceProvider());
    return *m_security;
}

NetworkLogService &AppContainer::networkLogProvider()
{
    if (!m_networkLog)
        m_networkLog = std::make_unique<NetworkLogService>();
    return *m_networkLog;
}

DerivedValue<DeviceInfo> &AppContainer::deviceInfoProvider()
{
    if (!m_deviceInfo) {
        const DeviceInfo &raw = deviceRawInfoProvider();
        // The raw value is an override and never changes, so nothing is watched.
        m_deviceInfo = std::make_unique<DerivedValue<DeviceInfo>>([raw] {
            return DeviceInfo {kOwnDeviceType, raw.deviceModel};
        });
    }
    return *m_deviceInfo;
}

OwnDeviceSources AppContainer::ownDeviceSources()
{
    OwnDeviceSources sources;
    sources.deviceInfo = deviceInfoProvider().state();
    sources.fingerprint = securityProvider().state().certificateHash;
    sources.localIps = networkStateProvider().state().localIps;
    if (const auto &server = serverProvider().state()) {
        sources.serverPort = server->port;
        sources.serverAlias = server->alias;
    }
    return sources;
}

DerivedValue<Device> &AppContainer::ownDeviceProvider()
{
    if (!m_ownDevice) {
        auto value = std::make_unique<DerivedValue<Device>>(
            [this] { return computeOwnDevice(ownDeviceSources()); });
        auto *derived = value.get();
        deviceInfoProvider().addListener(
            [derived](const DeviceInfo &, const DeviceInfo &) { derived->recompute(); });
        networkStateProvider().addListener(
            [derived](const NetworkState &, const NetworkState &) { derived->recompute(); });
        serverProvider().addListener(
            [derived](const std::optional<ServerState> &, const std::optional<ServerState> &) {
                derived->recompute();
            });
        m_ownDevice = std::move(value);
    }
    return *m_ownDevice;
}

AsyncValue<QString> &AppContainer::appVersionProvider()
{
    if (!m_appVersion)
        m_appVersion = std::make_unique<AsyncValue<QString>>(&readAppVersion);
    return *m_appVersion;
}

NetworkStateService &AppContainer::networkStateProvider()
{
    if (!m_networkState)
        m_networkState = std::make_unique<NetworkStateService>();
    return *m_networkState;
}

ServerService &AppContainer::makeServer()
{
    if (!m_server) {
        ServerService::Dependencies deps;
        deps.settings = [this] { return settingsProvider().state(); };
        deps.identity = [this] { return securityProvider().state(); };
        deps.deviceInfo = deviceInfoProvider().state();
        deps.networkLog = &networkLogProvider();
        if (!m_dnsSdControl)
            m_dnsSdControl = std::make_unique<DnsSdControlImpl>(*this);
        deps.dnsSd = m_dnsSdControl.get();
        auto server = std::make_unique<ServerService>(std::move(deps));
        server->setWindowPresenter(m_services.window.get());
        nearbyDevicesProvider();
        server->setRegistry(m_adapters->serverRegistry.get());
        m_server = std::move(server);
    }
    return *m_server;
}

ServerService &AppContainer::serverProvider()
{
    ServerService &server = makeServer();
    // The transfer services hold the server's context, so they are made after it; a
    // failure here leaves the server without them and the next read tries again.
    if (!m_receiveRoutes) {
        auto routes
            = std::make_unique<PairingRouteHandler>(pairingProvider(), receiveControllerProvider());
        server.setReceiveHandler(routes.get());
        m_receiveRoutes = std::move(routes);
    }
    return server;
}

bool AppContainer::hasServer() const
{
    return m_server != nullptr;
}

const std::shared_ptr<PeerFingerprintCache> &AppContainer::fingerprintCacheProvider()
{
    if (!m_fingerprintCache)
        m_fingerprintCache = std::make_shared<PeerFingerprintCache>();
    return m_fingerprintCache;
}

PeerHttpClients &AppContainer::httpClientsProvider()
{
    if (!m_httpClients)
        m_httpClients = std::make_unique<PeerHttpClients>(
            securityProvider().state(), fingerprintCacheProvider());
    return *m_httpClients;
}

MulticastService &AppContainer::multicastProvider()
{
    if (!m_multicast) {
        m_multicast = std::make_unique<MulticastService>(environment(), networkLogProvider());
        // The registry hears the announcements once it exists (it is made after this).
        if (m_nearbyDevices)
            m_multicast->setPeerSink(m_nearbyDevices.get());
    }
    return *m_multicast;
}

DiscoveryClient &AppContainer::discoveryClientProvider()
{
    if (!m_discoveryClient)
        m_discoveryClient = std::make_unique<DiscoveryClient>(httpClientsProvider().quickClient(),
            deviceInfoProvider().state(), securityProvider().state().certificateHash, environment(),
            networkLogProvider());
    return *m_discoveryClient;
}

NearbyDevicesService &AppContainer::nearbyDevicesProvider()
{
    if (!m_nearbyDevices) {
        auto adapters = std::make_unique<DiscoveryAdapters>();
        adapters->probes = std::make_unique<DiscoveryClientProbes>(
            [this]() -> DiscoveryClient & { return discoveryClientProvider(); });
        adapters->multicast = std::make_unique<MulticastServiceControl>(multicastProvider());
        NearbyDevicesService::Dependencies deps;
        deps.client = adapters->probes.get();
        deps.multicast = adapters->multicast.get();
        deps.environment = &environment();
        deps.networkLog = &networkLogProvider();
        auto nearby = std::make_unique<NearbyDevicesService>(deps);
        adapters->serverRegistry = std::make_unique<ServerPeerRegistry>(*nearby);
        adapters->paired = std::make_unique<FavoritesPairedAccess>(favoriteDevicesProvider());
        nearby->setPairedDevices(adapters->paired.get());
        multicastProvider().setPeerSink(nearby.get());
        m_adapters = std::move(adapters);
        m_nearbyDevices = std::move(nearby);
    }
    return *m_nearbyDevices;
}

MdnsService &AppContainer::mdnsProvider()
{
    if (!m_mdns)
        m_mdns = std::make_unique<MdnsService>(std::make_unique<AvahiDnsSdBackend>(),
            nearbyDevicesProvider(), environment(), networkLogProvider());
    return *m_mdns;
}

DiscoveryService &AppContainer::discoveryServiceProvider()
{
    if (!m_discoveryService) {
        NearbyDevicesService &nearby = nearbyDevicesProvider();
        if (!m_adapters->mdns)
            m_adapters->mdns = std::make_unique<MdnsServiceControl>(mdnsProvider());
        DiscoveryService::Dependencies deps;
        deps.registry = &nearby;
        deps.mdns = m_adapters->mdns.get();
        deps.paired = m_adapters->paired.get();
        deps.networkLog = &networkLogProvider();
        deps.settings = [this] { return settingsProvider().state(); };
        deps.runningServerPort = [this] { return environment().runningServerPort(); };
        deps.scanAddresses = [this] { return networkStateProvider().scanAddresses(); };
        m_discoveryService = std::make_unique<DiscoveryService>(std::move(deps));
    }
    return *m_discoveryService;
}

FavoriteDevicesService &AppContainer::favoriteDevicesProvider()
{
    if (!m_favorites)
        m_favorites = std::make_unique<FavoriteDevicesService>(persistenceProvider()->prefs());
    return *m_favorites;
}

ReceiveHistoryService &AppContainer::receiveHistoryProvider()
{
    if (!m_receiveHistory) {
        const auto &persistence = persistenceProvider();
        m_receiveHistory = std::make_unique<ReceiveHistoryService>(
            persistence->prefs(), persistence->appSupportDir());
    }
    return *m_receiveHistory;
}

TransferProgressService &AppContainer::transferProgressProvider()
{
    if (!m_transferProgress) {
        // The display stays awake while any transfer runs.
        if (!m_wakeLock)
            m_wakeLock = std::make_unique<ScreenSaverWakeLock>();
        m_transferProgress = std::make_unique<TransferProgressService>(m_wakeLock.get());
    }
    return *m_transferProgress;
}

SelectedFilesService &AppContainer::selectedFilesProvider()
{
    if (!m_selectedFiles)
        m_selectedFiles = std::make_unique<SelectedFilesService>();
    return *m_selectedFiles;
}

TransferUiHost &AppContainer::transferUi()
{
    if (!m_services.transferUi)
        m_services.transferUi = std::make_shared<HeadlessTransferUiHost>();
    return *m_services.transferUi;
}

void AppContainer::pinPeer(const Device &device)
{
    fingerprintCacheProvider()->expect(device.fingerprint, device.ip, device.port);
}

PairingService &AppContainer::pairingProvider()
{
    if (!m_pairing) {
        PairingService::Dependencies deps;
        deps.favorites = &favoriteDevicesProvider();
        deps.networkLog = &networkLogProvider();
        deps.ui = &transferUi();
        deps.context = &makeServer().context();
        deps.isDiscoverable = [this] { return nearbyDevicesProvider().isDiscoverable(); };
        deps.settings = [this] { return settingsProvider().state(); };
        deps.ownDevice = [this] { return ownDeviceProvider().state(); };
        deps.pinPeer = [this](const Device &device) { pinPeer(device); };
        deps.waitRequest = [this](PeerHttpRequest request) {
            return httpClientsProvider().waitClient().send(std::move(request));
        };
        deps.recheckDevice = [this](Device device) {
            return nearbyDevicesProvider().recheckDevice(std::move(device));
        };
        m_pairing = std::make_unique<PairingService>(std::move(deps));
        transferUi().setPairingService(m_pairing.get());
    }
    return *m_pairing;
}

SendService &AppContainer::sendProvider()
{
    if (!m_send) {
        SendService::Dependencies deps;
        deps.favorites = &favoriteDevicesProvider();
        deps.progress = &transferProgressProvider();
        deps.networkLog = &networkLogProvider();
        deps.selection = &selectedFilesProvider();
        deps.ui = &transferUi();
        deps.settings = [this] { return settingsProvider().state(); };
        deps.requestPairing = [this](Device device) {
            return pairingProvider().requestPairing(std::move(device), true);
        };
        deps.recheckDevice = [this](Device device) {
            return nearbyDevicesProvider().recheckDevice(std::move(device));
        };
        deps.pinPeer = [this](const Device &device) { pinPeer(device); };
        deps.quickRequest = [this](PeerHttpRequest request) {
            return httpClientsProvider().quickClient().send(std::move(request));
        };
        deps.waitRequest = [this](PeerHttpRequest request) {
            return httpClientsProvider().waitClient().send(std::move(request));
        };
        deps.uploadRequest = [this](PeerHttpRequest request) {
            return httpClientsProvider().uploadClient().send(std::move(request));
        };
        m_send = std::make_unique<SendService>(std::move(deps));
    }
    return *m_send;
}

bool AppContainer::hasSend() const
{
    return m_send != nullptr;
}

ReceiveController &AppContainer::receiveControllerProvider()
{
    if (!m_receive) {
        ReceiveController::Dependencies deps;
        deps.context = &makeServer().context();
        deps.favorites = &favoriteDevicesProvider();
        deps.history = &receiveHistoryProvider();
        deps.progress = &transferProgressProvider();
        deps.networkLog = &networkLogProvider();
        deps.ui = &transferUi();
        deps.outgoing = &sendProvider();
        deps.isDiscoverable = [this] { return nearbyDevicesProvider().isDiscoverable(); };
        deps.settings = [this] { return settingsProvider().state(); };
        deps.destinationDirectory = persistenceProvider()->appSupportDir();
        deps.notifySenderCanceled = [this](Device sender, QString sessionId) {
            pinPeer(sender);
            PeerHttpRequest request;
            request.method = PeerHttpMethod::Post;
            request.url = url(ApiRoute::cancel, sender.ip, sender.port);
            request.query.emplace_back(QStringLiteral("sessionId"), sessionId);
            request.expectedFingerprint = sender.fingerprint;
            runDetached(postCancel(httpClientsProvider().quickClient(), std::move(request)),
                receiveLogger());
        };
        m_receive = std::make_unique<ReceiveController>(std::move(deps));
    }
    return *m_receive;
}

bool AppContainer::hasMulticast() const
{
    return m_multicast != nullptr;
}

} // namespace parcelo
