#pragma once

#include "core/records/settingsstate.h"

#include <QString>
#include <optional>

namespace parcelo {

// The settings the multicast service reads on every announcement and listener start.
struct MulticastSettings
{
    QString group; // "multicast_group"
    std::optional<int> multicastPort; // "multicast_port"; absent: the TCP port
    int port = 0; // the TCP port setting

    int udpPort() const { return multicastPort.value_or(port); }

    static MulticastSettings from(const SettingsState &settings)
    {
        return {settings.multicastGroup, settings.multicastPort, settings.port};
    }
};

// What the multicast service reads from the rest of the application: settings,
// identity and server. The state container implements it.
class MulticastEnvironment
{
public:
    virtual ~MulticastEnvironment() = default;
    virtual MulticastSettings multicastSettings() const = 0;
    // This device's certificate fingerprint (40 lower-case hex digits).
    virtual QString ownFingerprint() const = 0;
    // The running server's port; none while no server runs.
    virtual std::optional<int> runningServerPort() const = 0;
};

} // namespace parcelo
