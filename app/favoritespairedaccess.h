/*
 * Lets discovery use the favourites service through the narrower PairedDevicesAccess interface.
 */
#pragma once

#include "net/nearby/paireddevicesaccess.h"

namespace parcelo {

// A forward declaration suffices for a reference member.
class FavoriteDevicesService;

// Discovery's view of the paired-devices store.
class FavoritesPairedAccess final : public PairedDevicesAccess
{
public:
    explicit FavoritesPairedAccess(FavoriteDevicesService &favorites)
        : m_favorites(favorites)
    {
    }

    QList<FavoriteDevice> pairedDevices() const override;
    QCoro::Task<> updateAddress(QString fingerprint, QString alias, QString ip, int port) override;

private:
    // Not owned; the service must outlive this adapter.
    FavoriteDevicesService &m_favorites;
};

} // namespace parcelo
