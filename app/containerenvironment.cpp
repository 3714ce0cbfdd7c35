#include "app/containerenvironment.h"

#include "app/appcontainer.h"
#include "core/records/sessionstatus.h"
#include "core/security/fingerprint.h"
#include "core/security/securityservice.h"
#include "core/settings/settingsservice.h"
#include "net/network/networkstateservice.h"
#include "net/server/serverservice.h"
#include "transfer/send/sendservice.h"

namespace parcelo {

MulticastSettings ContainerEnvironment::multicastSettings() const
{
    const SettingsState &settings = m_container.settingsProvider().state();
    return MulticastSettings {settings.multicastGroup, settings.multicastPort, settings.port};
}

QString ContainerEnvironment::ownFingerprint() const
{
    return m_container.securityProvider().state().certificateHash;
}

std::optional<int> ContainerEnvironment::runningServerPort() const
{
    if (const auto server = runningServer())
        return server->port;
    return std::nullopt;
}

bool ContainerEnvironment::isServerRunning() const
{
    return runningServer().has_value();
}

bool ContainerEnvironment::isMulticastScanEnabled() const
{
    return m_container.settingsProvider().state().multicastScan;
}

QSet<QString> ContainerEnvironment::busyFingerprints() const
{
    QSet<QString> busy;
    if (m_container.hasServer()) {
        const auto &server = m_container.serverProvider().state();
        if (server && server->session
            && (server->session->status == SessionStatus::waiting
                || server->session->status == SessionStatus::sending))
            busy.insert(fingerprintKey(server->session->sender.fingerprint));
    }
    if (m_container.hasSend())
        busy.unite(m_container.sendProvider().busyFingerprints());
    return busy;
}

QStringList ContainerEnvironment::ownAddresses() const
{
    return localIps();
}

QString ContainerEnvironment::deviceName() const
{
    return deviceNameSetting();
}

QStringList ContainerEnvironment::localIps() const
{
    return m_container.networkStateProvider().state().localIps;
}

std::optional<RunningServerInfo> ContainerEnvironment::runningServer() const
{
    if (!m_container.hasServer())
        return std::nullopt;
    const auto &server = m_container.serverProvider().state();
    if (!server)
        return std::nullopt;
    return RunningServerInfo {server->alias, server->port};
}

QString ContainerEnvironment::deviceNameSetting() const
{
    return m_container.settingsProvider().state().deviceName;
}

int ContainerEnvironment::portSetting() const
{
    return m_container.settingsProvider().state().port;
}

} // namespace parcelo
