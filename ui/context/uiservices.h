#pragma once

#include "core/records/device.h"
#include "core/settings/argbcolor.h"
#include "core/state/statenotifier.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class DiscoveryClient;
class DiscoveryService;
class FavoriteDevicesService;
class LocaleSettings;
class NearbyDevicesService;
class NetworkLogService;
class NetworkStateService;
class PairingService;
class PeerFingerprintCache;
class PersistenceService;
class ReceiveController;
class ReceiveHistoryService;
class SelectedFilesService;
class SendService;
class ServerService;
class SettingsService;
class DesktopShell;
class TransferProgressService;

// Every service the screens use, handed in by start-up from the state container. The UI
// of one engine is built from exactly this struct: facades read what they need from it
// and nothing reaches the container or a process-wide instance. Members are not owned;
// start-up keeps them alive longer than the engine. Tests fill only what they use.
struct UiServices
{
    // Core
    SettingsService *settings = nullptr;
    std::shared_ptr<PersistenceService> persistence;
    NetworkLogService *networkLog = nullptr;
    // This device as peers see it (ip, port, alias follow the network and the server).
    StateNotifier<Device> *ownDevice = nullptr;
    // The version name; none while it loads or when it could not be read.
    StateNotifier<std::optional<QString>> *appVersion = nullptr;
    QStringList arguments;
    // The system's accent colour found at start-up (the dynamic colours), or none.
    std::optional<ArgbColor> dynamicSeed;

    // Peer networking
    NetworkStateService *networkState = nullptr;
    ServerService *server = nullptr;
    NearbyDevicesService *nearbyDevices = nullptr;
    DiscoveryService *discovery = nullptr;
    DiscoveryClient *discoveryClient = nullptr;
    std::shared_ptr<PeerFingerprintCache> fingerprintCache;

    // Pairing and transfers
    FavoriteDevicesService *favorites = nullptr;
    ReceiveHistoryService *receiveHistory = nullptr;
    TransferProgressService *transferProgress = nullptr;
    SelectedFilesService *selection = nullptr;
    SendService *send = nullptr;
    PairingService *pairing = nullptr;
    ReceiveController *receiveController = nullptr;

    // Texts
    LocaleSettings *locales = nullptr;

    // Desktop integration: window, tray, launch at login, sleep (see DesktopShell).
    DesktopShell *shell = nullptr;
    // Ends the program the way the tray's "Quit" does (exit announcement first).
    std::function<void()> exitApp;
};

} // namespace parcelo
