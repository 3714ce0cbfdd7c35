#pragma once

#include "core/log/logger.h"
#include "core/records/favoritedevice.h"
#include "core/state/statenotifier.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <optional>

namespace parcelo {

class PreferencesStore;

using FavoriteDeviceList = std::shared_ptr<const QList<FavoriteDevice>>;

// The paired devices in the user's order, written through to the preference "devices"
// on every change. A change publishes its new list only after the save succeeded, so the
// stored list always equals the state; a failed save (PersistenceError) leaves both as
// they were.
class FavoriteDevicesService : public StateNotifier<FavoriteDeviceList>
{
public:
    // Loads the stored list at once.
    explicit FavoriteDevicesService(PreferencesStore &prefs);

    // Replaces the entry with the same fingerprint in place, or appends.
    QCoro::Task<> addOrReplace(FavoriteDevice device);
    // The entry with that fingerprint takes the new alias, ip and port; nothing is saved
    // when there is no such entry or nothing differs.
    QCoro::Task<> updateAddress(QString fingerprint, QString alias, QString ip, int port);
    // Drops every entry with that fingerprint.
    QCoro::Task<> remove(QString fingerprint);
    // The entry at `from` ends at index `to`; the ones between shift towards `from`.
    // Indexes outside the list change nothing.
    QCoro::Task<> move(int from, int to);

    // The first entry whose id is the given pairId quoted by a peer.
    std::optional<FavoriteDevice> findById(const QString &id) const;
    std::optional<FavoriteDevice> findByFingerprint(const QString &fingerprint) const;

private:
    void save(const QList<FavoriteDevice> &list);
    void saveAndPublish(QList<FavoriteDevice> list);

    PreferencesStore &m_prefs;
    Logger m_logger;
};

// The stored list; an entry that does not decode is dropped (and logged), the others kept.
QList<FavoriteDevice> loadFavoriteDevices(const PreferencesStore &prefs, const Logger &logger);
void saveFavoriteDevices(PreferencesStore &prefs, const QList<FavoriteDevice> &devices);

} // namespace parcelo
