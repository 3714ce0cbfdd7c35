/*
 * Forwards discovery's reads and address updates to the favourites service and keeps no data
 * itself.
 */
#include "app/favoritespairedaccess.h"

#include "transfer/favorites/favoritedevicesservice.h"

namespace parcelo {

QList<FavoriteDevice> FavoritesPairedAccess::pairedDevices() const
{
    // Returned by value, so later store changes leave the caller's list alone.
    return *m_favorites.state();
}

QCoro::Task<> FavoritesPairedAccess::updateAddress(
    QString fingerprint, QString alias, QString ip, int port)
{
    co_await m_favorites.updateAddress(
        std::move(fingerprint), std::move(alias), std::move(ip), port);
}

} // namespace parcelo
