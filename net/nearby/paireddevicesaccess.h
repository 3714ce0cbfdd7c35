#pragma once

#include "core/records/favoritedevice.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

namespace parcelo {

// The paired-devices store as discovery sees it; the transfer layer implements it.
class PairedDevicesAccess
{
public:
    virtual ~PairedDevicesAccess() = default;
    // In stored order.
    virtual QList<FavoriteDevice> pairedDevices() const = 0;
    // Changes and saves the paired device with this fingerprint when alias, ip or port
    // differ; nothing when no paired device has it.
    virtual QCoro::Task<> updateAddress(QString fingerprint, QString alias, QString ip, int port)
        = 0;
};

} // namespace parcelo
