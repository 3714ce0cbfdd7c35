#pragma once

#include <QString>
#include <optional>

namespace parcelo {

// The alias and port a running server was started with.
struct RunningServerInfo
{
    QString alias;
    int port = 0;
};

// What the discovery client reads of the rest of the application at the moment of a request:
// the running server and the settings it falls back on. The application wires it to the
// server service and the settings service.
class DiscoveryContext
{
public:
    virtual ~DiscoveryContext() = default;

    // Nothing while no server runs.
    virtual std::optional<RunningServerInfo> runningServer() const = 0;
    virtual QString deviceNameSetting() const = 0;
    virtual int portSetting() const = 0;
};

} // namespace parcelo
