#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace parcelo {

// What the registry reads of the rest of the application at the moment it decides.
class NearbyEnvironment
{
public:
    virtual ~NearbyEnvironment() = default;
    virtual bool isServerRunning() const = 0;
    // The "multicast_scan" setting.
    virtual bool isMulticastScanEnabled() const = 0;
    // Fingerprints of the peers of a waiting or sending receive or send session (lower case).
    virtual QSet<QString> busyFingerprints() const = 0;
    // Every IPv4 address of this machine (link-local ones too); peer-chosen probes never
    // target them.
    virtual QStringList ownAddresses() const = 0;
};

} // namespace parcelo
