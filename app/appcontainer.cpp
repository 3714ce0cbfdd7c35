#include "app/appcontainer.h"

#include "app/containererror.h"
#include "app/readdeviceinfo.h"
#include "core/log/networklogservice.h"
#include "core/persistence/persistenceservice.h"
#include "core/security/securityservice.h"
#include "core/settings/settingsservice.h"
#include "net/http/peerfingerprintcache.h"
#include "net/http/peerhttpclients.h"
#include "net/multicast/multicastenvironment.h"
#include "net/multicast/multicastservice.h"
#include "net/network/networkstateservice.h"
#include "net/server/peerregistry.h"
#include "net/server/serverservice.h"

#include <QCoreApplication>

namespace parcelo {

namespace {

const QString kNoValue = QStringLiteral("-");
constexpr int kNoServerPort = -1;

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

// What the multicast service reads of settings, identity and server, read afresh on
// every call so that it always sees the current values.
class AppContainer::MulticastEnvironmentImpl : public MulticastEnvironment
{
public:
    explicit MulticastEnvironmentImpl(AppContainer &container)
        : m_container(container)
    {
    }

    MulticastSettings multicastSettings() const override
    {
        const SettingsState &settings = m_container.settingsProvider().state();
        return MulticastSettings {settings.multicastGroup, settings.multicastPort, settings.port};
    }
    QString ownFingerprint() const override
    {
        return m_container.securityProvider().state().certificateHash;
    }
    std::optional<int> runningServerPort() const override
    {
        return m_container.ownDeviceSources().serverPort;
    }

private:
    AppContainer &m_container;
};

AppContainer::AppContainer(AppOverrides overrides, AppServices services)
    : m_overrides(std::move(overrides))
    , m_services(std::move(services))
{
}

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

ServerService &AppContainer::serverProvider()
{
    if (!m_server) {
        ServerService::Dependencies deps;
        deps.settings = [this] { return settingsProvider().state(); };
        deps.identity = [this] { return securityProvider().state(); };
        deps.deviceInfo = deviceInfoProvider().state();
        deps.networkLog = &networkLogProvider();
        // STARTUP-WIRING(mdns): deps.dnsSd once the DNS-SD service exists.
        m_server = std::make_unique<ServerService>(std::move(deps));
        m_server->setWindowPresenter(m_services.window.get());
        // STARTUP-WIRING(nearby devices): setRegistry; STARTUP-WIRING(receive): setReceiveHandler.
    }
    return *m_server;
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
        if (!m_multicastEnvironment)
            m_multicastEnvironment = std::make_unique<MulticastEnvironmentImpl>(*this);
        m_multicast
            = std::make_unique<MulticastService>(*m_multicastEnvironment, networkLogProvider());
        // STARTUP-WIRING(nearby devices): setPeerSink with the registry once it exists.
    }
    return *m_multicast;
}

bool AppContainer::hasMulticast() const
{
    return m_multicast != nullptr;
}

} // namespace parcelo
