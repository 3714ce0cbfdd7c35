#pragma once

#include "core/records/device.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace parcelo {

// What DNS-SD discovery needs of the nearby-devices registry, which implements it. A
// resolved service is never trusted by itself: its addresses are confirmed by a HELLO
// before the registry lists the peer.
class MdnsRegistry
{
public:
    virtual ~MdnsRegistry() = default;

    // A HELLO to ip:port expecting the fingerprint (when given); the device that answered
    // and is now listed, or none. Never throws.
    virtual QCoro::Task<std::optional<Device>> helloProbe(
        QString ip, int port, std::optional<QString> expectedFingerprint)
        = 0;
    // The listed device with this fingerprint (ignoring case); none for an empty one.
    virtual std::optional<Device> deviceByFingerprint(const QString &fingerprint) const = 0;
    // A verified DNS-SD sighting of the fingerprint; lists nothing by itself.
    virtual void markMdnsPresence(const QString &fingerprint) = 0;
    // A verified service went away: the registry re-checks the device at once.
    virtual void onMdnsLost(const QString &fingerprint, const QString &ip, int port) = 0;
};

// What the DNS-SD service reads from the rest of the application when it advertises.
class MdnsEnvironment
{
public:
    virtual ~MdnsEnvironment() = default;
    virtual QString deviceName() const = 0; // the "deviceName" setting
    virtual QString ownFingerprint() const = 0; // this device's certificate fingerprint
    virtual QStringList localIps() const = 0; // the network state's addresses, in order
};

} // namespace parcelo
