/*
 * Answers the discovery services' questions by reading the container's entries anew on each call
 * and caching nothing. Settings, security and network state are dereferenced directly because they
 * are made before this object. The server and the send service come later, so their pointers are
 * tested first. The three server queries share one path: port and running state are both derived
 * from runningServer().
 */
#include "app/containerenvironment.h"

#include "app/containerentries.h"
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
    // A reference avoids copying the whole settings state; the three values are copied into the
    // result before it returns.
    const SettingsState &settings = m_entries.settings->state();
    return MulticastSettings {settings.multicastGroup, settings.multicastPort, settings.port};
}

QString ContainerEnvironment::ownFingerprint() const
{
    return m_entries.security->state().certificateHash;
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
    return m_entries.settings->state().multicastScan;
}

QSet<QString> ContainerEnvironment::busyFingerprints() const
{
    QSet<QString> busy;
    // Receiving side: a session makes its sender busy while it is waiting or sending; in another
    // status it adds nothing.
    if (m_entries.server) {
        const auto &server = m_entries.server->state();
        if (server && server->session
            && (server->session->status == SessionStatus::waiting
                || server->session->status == SessionStatus::sending))
            busy.insert(fingerprintKey(server->session->sender.fingerprint));
    }
    // Sending side: uniting sets means a peer busy in both directions appears once.
    if (m_entries.send)
        busy.unite(m_entries.send->busyFingerprints());
    return busy;
}

QStringList ContainerEnvironment::ownAddresses() const
{
    return m_entries.networkState->ownAddresses();
}

QString ContainerEnvironment::deviceName() const
{
    return deviceNameSetting();
}

QStringList ContainerEnvironment::localIps() const
{
    return m_entries.networkState->state().localIps;
}

std::optional<RunningServerInfo> ContainerEnvironment::runningServer() const
{
    if (!m_entries.server)
        return std::nullopt;
    const auto &server = m_entries.server->state();
    // The server entry can exist while its state is empty, which means stopped.
    if (!server)
        return std::nullopt;
    return RunningServerInfo {server->alias, server->port};
}

QString ContainerEnvironment::deviceNameSetting() const
{
    return m_entries.settings->state().deviceName;
}

int ContainerEnvironment::portSetting() const
{
    return m_entries.settings->state().port;
}

} // namespace parcelo
