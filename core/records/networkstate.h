#pragma once

#include <QString>
#include <QStringList>

namespace parcelo {

// The local network: this device's IPv4 addresses in order of preference. Built whole
// on every refresh. The order counts in equality.
struct NetworkState
{
    QStringList localIps;
    bool initialized = false; // the addresses have been read at least once

    bool operator==(const NetworkState &) const = default;
};

QString toString(const NetworkState &state);

} // namespace parcelo
