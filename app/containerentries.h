#pragma once

#include "app/asyncvalue.h"
#include "app/derivedvalue.h"
#include "core/records/device.h"
#include "core/records/deviceinfo.h"

#include <QString>
#include <memory>

namespace parcelo {

class ContainerDnsSd;
class ContainerEnvironment;
class ContainerPeerSink;
class DiscoveryClient;
class DiscoveryClientProbes;
class DiscoveryService;
class FavoriteDevicesService;
class FavoritesPairedAccess;
class ForwardingRouteHandler;
class MdnsService;
class MdnsServiceControl;
class MulticastService;
class MulticastServiceControl;
class NearbyDevicesService;
class NetworkLogService;
class NetworkStateService;
class PairingRouteHandler;
class PairingService;
class PeerFingerprintCache;
class PeerHttpClients;
class ReceiveController;
class ReceiveHistoryService;
class SecurityService;
class SelectedFilesService;
class SendService;
class ServerPeerRegistry;
class ServerService;
class SettingsService;
class TransferProgressService;
class TransferUi;
class WakeLock;

// Every entry of the state container and the adapters that join them, in the order the
// container makes them (AppContainer::build). An entry only uses entries above it, except
// through the adapters marked "reads later entries", which look an entry up when they are
// called; nothing calls them while the container is being made. Members are destroyed in
// reverse order, so every entry outlives the entries that use it.
struct ContainerEntries
{
    ContainerEntries();
    ~ContainerEntries();
    ContainerEntries(const ContainerEntries &) = delete;
    ContainerEntries &operator=(const ContainerEntries &) = delete;

    // Core.
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<SecurityService> security;
    std::unique_ptr<NetworkLogService> networkLog;
    std::unique_ptr<DerivedValue<DeviceInfo>> deviceInfo;
    std::unique_ptr<AsyncValue<QString>> appVersion;

    // Stores and services without peers.
    std::unique_ptr<NetworkStateService> networkState;
    std::unique_ptr<FavoriteDevicesService> favorites;
    std::unique_ptr<ReceiveHistoryService> receiveHistory;
    std::unique_ptr<WakeLock> wakeLock;
    std::unique_ptr<TransferProgressService> transferProgress;
    std::unique_ptr<SelectedFilesService> selectedFiles;

    // Peer clients.
    std::shared_ptr<PeerFingerprintCache> fingerprintCache;
    std::unique_ptr<PeerHttpClients> httpClients;

    // Discovery. The environment reads later entries (the server, the send service).
    std::unique_ptr<ContainerEnvironment> environment;
    std::unique_ptr<FavoritesPairedAccess> pairedAccess;
    std::unique_ptr<DiscoveryClient> discoveryClient;
    std::unique_ptr<DiscoveryClientProbes> probes;
    std::unique_ptr<ContainerPeerSink> peerSink; // reads later entries (the registry)
    std::unique_ptr<MulticastService> multicast;
    std::unique_ptr<MulticastServiceControl> multicastControl;
    std::unique_ptr<NearbyDevicesService> nearbyDevices;
    std::unique_ptr<MdnsService> mdns;
    std::unique_ptr<MdnsServiceControl> mdnsControl;

    // The server. Its receiving routes read later entries (pairing and the receiver).
    std::unique_ptr<ServerPeerRegistry> serverRegistry;
    std::unique_ptr<ContainerDnsSd> dnsSd;
    std::unique_ptr<ForwardingRouteHandler> receiveRoutes;
    std::unique_ptr<ServerService> server;
    std::unique_ptr<DerivedValue<Device>> ownDevice;

    // Pairing and transfers, on the server's context.
    std::unique_ptr<PairingService> pairing;
    std::unique_ptr<SendService> send;
    std::unique_ptr<ReceiveController> receive;
    std::unique_ptr<PairingRouteHandler> transferRoutes;

    // Scans and restarts over all of the above.
    std::unique_ptr<DiscoveryService> discoveryService;
};

} // namespace parcelo
