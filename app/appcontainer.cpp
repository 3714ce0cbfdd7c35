/*
 * Wires the service graph together. The constructor stores what start-up supplied; the first
 * accessor that needs a service goes through entries(), which runs build() and keeps the result.
 * build() works from the bottom up: core and stores, peer clients, discovery, server, pairing,
 * sending, receiving, then the scans. Where two services need one another, one made early gets an
 * adapter that looks up the later one when called. Services reach each other through pointers,
 * references and lambdas into the entry set, so the order in build() matters.
 */
#include "app/appcontainer.h"

#include "app/containeradapters.h"
#include "app/containerentries.h"
#include "app/containerenvironment.h"
#include "app/containererror.h"
#include "app/favoritespairedaccess.h"
#include "app/headlesstransferui.h"
#include "app/readdeviceinfo.h"
#include "core/log/networklogservice.h"
#include "core/persistence/persistenceservice.h"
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
#include "net/server/forwardingroutehandler.h"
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

namespace parcelo {

namespace {

const QString kNoValue = QStringLiteral("-");
constexpr int kNoServerPort = -1;

} // namespace

// The order of localIps decides the ip, since the first one wins. With no local address but a
// server on port 4000 called "Desk", the result has ip "-", port 4000 and alias "Desk"; once that
// server stops, the port becomes -1 and the alias "-".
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

// Awaits nothing; it is a coroutine because AsyncValue takes a loader that returns a task.
QCoro::Task<QString> readAppVersion()
{
    // The build's own version; no build number is part of it.
    co_return QStringLiteral(PARCELO_VERSION);
}

// Constructor and destructor are defined here, where the service headers are included: destroying
// a unique_ptr member needs its complete type.
ContainerEntries::ContainerEntries() = default;
ContainerEntries::~ContainerEntries() = default;

// After this, transferUi is never null, and build() dereferences it without a test. The languages
// and window helpers may stay empty and are passed on like that.
AppContainer::AppContainer(AppOverrides overrides, AppServices services)
    : m_overrides(std::move(overrides))
    , m_services(std::move(services))
{
    // Without screens nobody can answer a prompt: the headless stand-in declines them.
    if (!m_services.transferUi)
        m_services.transferUi = std::make_shared<HeadlessTransferUi>();
}

// Members go in reverse order of declaration, so the entries are destroyed before the services and
// overrides they point to, such as the transfer UI and the persistence.
AppContainer::~AppContainer() = default;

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
    // Gives the returned reference an object to refer to when no arguments were supplied.
    static const QStringList none;
    // Both branches are const lvalues of the same type, so no copy is made. A branch of another
    // type would yield a temporary and leave the caller with a dangling reference.
    return m_overrides.arguments ? *m_overrides.arguments : none;
}

const std::optional<DynamicColors> &AppContainer::dynamicColorsProvider() const
{
    // Tests the outer optional alone: a detection that found no colours passes and returns the
    // empty inner value.
    if (!m_overrides.dynamicColors)
        throw ContainerError("not initialized");
    return *m_overrides.dynamicColors;
}

ContainerEntries &AppContainer::entries()
{
    // The member is assigned after build() has returned, so a throw leaves it null and the partly
    // made set is freed. While build() runs it is null too: code reached from there must not call
    // an accessor that uses entries(), or a second build would start inside the first.
    if (!m_entries)
        m_entries = build();
    return *m_entries;
}

std::unique_ptr<ContainerEntries> AppContainer::build()
{
    // Both required overrides are read before anything is made, so a missing one throws with no
    // service to undo.
    const std::shared_ptr<PersistenceService> persistence = persistenceProvider();
    // A copy, which the deviceInfo lambda below then takes as its own.
    const DeviceInfo rawInfo = deviceRawInfoProvider();
    TransferUi &ui = *m_services.transferUi;
    auto made = std::make_unique<ContainerEntries>();
    // The entries live on the heap, and returning the unique_ptr does not move them. Lambdas and
    // adapters may therefore keep references to e beyond the end of this function.
    ContainerEntries &e = *made;

    // Core.
    e.settings = std::make_unique<SettingsService>(persistence, m_services.languages);
    e.security = std::make_unique<SecurityService>(*persistence);
    e.networkLog = std::make_unique<NetworkLogService>();
    // The raw value is an override and never changes, so nothing is watched.
    e.deviceInfo = std::make_unique<DerivedValue<DeviceInfo>>([rawInfo] {
        return DeviceInfo {kOwnDeviceType, rawInfo.deviceModel};
    });
    // Loading begins in the AsyncValue constructor, not at the first read.
    e.appVersion = std::make_unique<AsyncValue<QString>>(&readAppVersion);
    SettingsService *settings = e.settings.get();
    // Reads the state at each call, so the services given this function see settings changed after
    // the build.
    const auto currentSettings = [settings] { return settings->state(); };
    // Taken once, for the discovery client. The server and the own device ask the security service
    // again whenever they need the identity.
    const QString fingerprint = e.security->state().certificateHash;

    // Stores and services without peers.
    e.networkState = std::make_unique<NetworkStateService>();
    e.favorites = std::make_unique<FavoriteDevicesService>(persistence->prefs());
    e.receiveHistory = std::make_unique<ReceiveHistoryService>(
        persistence->prefs(), persistence->appSupportDir());
    // The display stays awake while any transfer runs.
    e.wakeLock = std::make_unique<ScreenSaverWakeLock>();
    // Receives a raw pointer to the wake lock, which must therefore exist first.
    e.transferProgress = std::make_unique<TransferProgressService>(e.wakeLock.get());
    e.selectedFiles = std::make_unique<SelectedFilesService>();

    // Peer clients: one pin cache for all three.
    e.fingerprintCache = std::make_shared<PeerFingerprintCache>();
    e.httpClients = std::make_unique<PeerHttpClients>(e.security->state(), e.fingerprintCache);
    // Copies of this function go to pairing, sending and receiving. They share ownership of the
    // cache, so it lives as long as any of them.
    const PinPeerFn pinPeer = [pins = e.fingerprintCache](const Device &device) {
        pins->expect(device.fingerprint, device.ip, device.port);
    };
    PeerHttpClients *clients = e.httpClients.get();

    // Discovery.
    e.environment = std::make_unique<ContainerEnvironment>(e);
    e.pairedAccess = std::make_unique<FavoritesPairedAccess>(*e.favorites);
    e.discoveryClient = std::make_unique<DiscoveryClient>(
        clients->quickClient(), e.deviceInfo->state(), fingerprint, *e.environment, *e.networkLog);
    e.probes = std::make_unique<DiscoveryClientProbes>(*e.discoveryClient);
    // The sink breaks a cycle: multicast needs somewhere to report peers, while the registry that
    // takes the reports needs multicast. It is given the entry set and looks for the registry at
    // each call, which at this point does not exist yet.
    e.peerSink = std::make_unique<ContainerPeerSink>(e);
    e.multicast
        = std::make_unique<MulticastService>(*e.environment, *e.networkLog, e.peerSink.get());
    e.multicastControl = std::make_unique<MulticastServiceControl>(*e.multicast);
    NearbyDevicesService::Dependencies nearby;
    nearby.client = e.probes.get();
    nearby.multicast = e.multicastControl.get();
    nearby.environment = e.environment.get();
    nearby.networkLog = e.networkLog.get();
    nearby.paired = e.pairedAccess.get();
    e.nearbyDevices = std::make_unique<NearbyDevicesService>(nearby);
    NearbyDevicesService *registry = e.nearbyDevices.get();
    // Takes the registry by reference, so it has to follow nearbyDevices.
    e.mdns = std::make_unique<MdnsService>(
        std::make_unique<AvahiDnsSdBackend>(), *registry, *e.environment, *e.networkLog);
    e.mdnsControl = std::make_unique<MdnsServiceControl>(*e.mdns);
    // Asks the registry at the time of the call; a plain bool would freeze the answer as it was
    // during the build.
    const auto isDiscoverable = [registry] { return registry->isDiscoverable(); };
    const auto recheckDevice
        = [registry](Device device) { return registry->recheckDevice(std::move(device)); };

    // The server. Pairing and the receiver need its context, so its receiving routes find
    // them when a request comes.
    e.serverRegistry = std::make_unique<ServerPeerRegistry>(*registry);
    e.dnsSd = std::make_unique<ContainerDnsSd>(*e.mdns);
    // Returns null until transferRoutes is assigned near the end of build(), and the real handler
    // from then on.
    e.receiveRoutes = std::make_unique<ForwardingRouteHandler>(
        [&e]() -> ReceiveRouteHandler * { return e.transferRoutes.get(); });
    ServerService::Dependencies server;
    server.settings = currentSettings;
    server.identity = [security = e.security.get()] { return security->state(); };
    server.deviceInfo = e.deviceInfo->state();
    server.networkLog = e.networkLog.get();
    server.dnsSd = e.dnsSd.get();
    server.registry = e.serverRegistry.get();
    // Null when start-up supplied no window helper.
    server.window = m_services.window.get();
    server.receiveHandler = e.receiveRoutes.get();
    e.server = std::make_unique<ServerService>(std::move(server));
    // Gathers the sources afresh at each computation, then leaves the fallback values to
    // computeOwnDevice.
    e.ownDevice = std::make_unique<DerivedValue<Device>>(
        [deviceInfo = e.deviceInfo.get(), security = e.security.get(),
            network = e.networkState.get(), running = e.server.get()] {
            OwnDeviceSources sources;
            sources.deviceInfo = deviceInfo->state();
            sources.fingerprint = security->state().certificateHash;
            sources.localIps = network->state().localIps;
            // Without a running server the state is empty, so port and alias stay unset and come
            // out as -1 and "-".
            if (const auto &state = running->state()) {
                sources.serverPort = state->port;
                sources.serverAlias = state->alias;
            }
            return computeOwnDevice(sources);
        });
    // These let address changes and server starts or stops reach the device; a new source that can
    // change needs a call here as well.
    e.ownDevice->watch(*e.deviceInfo);
    e.ownDevice->watch(*e.networkState);
    e.ownDevice->watch(*e.server);

    // Pairing and transfers.
    PairingService::Dependencies pairing;
    pairing.favorites = e.favorites.get();
    pairing.networkLog = e.networkLog.get();
    pairing.ui = &ui;
    // The context belongs to the server, which is why pairing and the receiver are made after it.
    pairing.context = &e.server->context();
    pairing.isDiscoverable = isDiscoverable;
    pairing.settings = currentSettings;
    pairing.ownDevice = [own = e.ownDevice.get()] { return own->state(); };
    pairing.pinPeer = pinPeer;
    // Fetches the client when a request is sent and does not hold on to the client itself.
    pairing.waitRequest = [clients](PeerHttpRequest request) {
        return clients->waitClient().send(std::move(request));
    };
    pairing.recheckDevice = recheckDevice;
    e.pairing = std::make_unique<PairingService>(std::move(pairing));
    // The pairing request page answers through the pairing service.
    ui.setPairingService(e.pairing.get());

    SendService::Dependencies send;
    send.favorites = e.favorites.get();
    send.progress = e.transferProgress.get();
    send.networkLog = e.networkLog.get();
    send.selection = e.selectedFiles.get();
    send.ui = &ui;
    send.settings = currentSettings;
    // Sending starts a pairing through this function, so the pairing service has to exist first.
    send.requestPairing = [pairingService = e.pairing.get()](Device device) {
        return pairingService->requestPairing(std::move(device), true);
    };
    send.recheckDevice = recheckDevice;
    send.pinPeer = pinPeer;
    // Three separate functions, one for each peer client: the sender picks quick, wait or upload
    // by the one it calls.
    send.quickRequest = [clients](PeerHttpRequest request) {
        return clients->quickClient().send(std::move(request));
    };
    send.waitRequest = [clients](PeerHttpRequest request) {
        return clients->waitClient().send(std::move(request));
    };
    send.uploadRequest = [clients](PeerHttpRequest request) {
        return clients->uploadClient().send(std::move(request));
    };
    e.send = std::make_unique<SendService>(std::move(send));

    ReceiveController::Dependencies receive;
    receive.context = &e.server->context();
    receive.favorites = e.favorites.get();
    receive.history = e.receiveHistory.get();
    receive.progress = e.transferProgress.get();
    receive.networkLog = e.networkLog.get();
    receive.ui = &ui;
    // The receiver gets the sender here, which fixes their order.
    receive.outgoing = e.send.get();
    receive.isDiscoverable = isDiscoverable;
    receive.settings = currentSettings;
    // Read once at build time, from the same source as the directory given to the receive history.
    receive.destinationDirectory = persistence->appSupportDir();
    receive.pinPeer = pinPeer;
    receive.quickRequest = [clients](PeerHttpRequest request) {
        return clients->quickClient().send(std::move(request));
    };
    e.receive = std::make_unique<ReceiveController>(std::move(receive));
    // From here on the forwarding handler given to the server finds its target.
    e.transferRoutes = std::make_unique<PairingRouteHandler>(*e.pairing, *e.receive);

    // Scans and restarts.
    DiscoveryService::Dependencies discovery;
    discovery.registry = registry;
    discovery.mdns = e.mdnsControl.get();
    discovery.paired = e.pairedAccess.get();
    discovery.networkLog = e.networkLog.get();
    discovery.settings = currentSettings;
    // Port and scan addresses are asked for when needed, so a restart after a network change works
    // with the current ones.
    discovery.runningServerPort
        = [environment = e.environment.get()] { return environment->runningServerPort(); };
    discovery.scanAddresses = [network = e.networkState.get()] { return network->scanAddresses(); };
    e.discoveryService = std::make_unique<DiscoveryService>(std::move(discovery));
    return made;
}

// This accessor and those below go through entries(), so whichever is read first triggers the
// build and may throw. The references stay valid until the container is destroyed, because a
// finished set is not replaced.
SettingsService &AppContainer::settingsProvider()
{
    return *entries().settings;
}

SecurityService &AppContainer::securityProvider()
{
    return *entries().security;
}

NetworkLogService &AppContainer::networkLogProvider()
{
    return *entries().networkLog;
}

DerivedValue<DeviceInfo> &AppContainer::deviceInfoProvider()
{
    return *entries().deviceInfo;
}

DerivedValue<Device> &AppContainer::ownDeviceProvider()
{
    return *entries().ownDevice;
}

AsyncValue<QString> &AppContainer::appVersionProvider()
{
    return *entries().appVersion;
}

NetworkStateService &AppContainer::networkStateProvider()
{
    return *entries().networkState;
}

// build() makes the server without a call to start it; AfterFirstFrame does that with
// startFromSettings().
ServerService &AppContainer::serverProvider()
{
    return *entries().server;
}

// Hands out the shared pointer, so a caller that copies it can keep the cache beyond the
// container.
const std::shared_ptr<PeerFingerprintCache> &AppContainer::fingerprintCacheProvider()
{
    return entries().fingerprintCache;
}

PeerHttpClients &AppContainer::httpClientsProvider()
{
    return *entries().httpClients;
}

// The exit announcement checks isBuilt() before it comes here, so that quitting early does not
// build the services just to say goodbye.
MulticastService &AppContainer::multicastProvider()
{
    return *entries().multicast;
}

DiscoveryClient &AppContainer::discoveryClientProvider()
{
    return *entries().discoveryClient;
}

NearbyDevicesService &AppContainer::nearbyDevicesProvider()
{
    return *entries().nearbyDevices;
}

MdnsService &AppContainer::mdnsProvider()
{
    return *entries().mdns;
}

// Made last in build(). The network listener in AfterFirstFrame keeps a pointer to it.
DiscoveryService &AppContainer::discoveryServiceProvider()
{
    return *entries().discoveryService;
}

FavoriteDevicesService &AppContainer::favoriteDevicesProvider()
{
    return *entries().favorites;
}

ReceiveHistoryService &AppContainer::receiveHistoryProvider()
{
    return *entries().receiveHistory;
}

TransferProgressService &AppContainer::transferProgressProvider()
{
    return *entries().transferProgress;
}

SelectedFilesService &AppContainer::selectedFilesProvider()
{
    return *entries().selectedFiles;
}

PairingService &AppContainer::pairingProvider()
{
    return *entries().pairing;
}

SendService &AppContainer::sendProvider()
{
    return *entries().send;
}

ReceiveController &AppContainer::receiveControllerProvider()
{
    return *entries().receive;
}

} // namespace parcelo
