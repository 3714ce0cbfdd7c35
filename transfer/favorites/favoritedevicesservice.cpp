/*
 * Keeps the paired devices as a list of JSON texts under one preference key and publishes them as
 * an immutable shared list. Each edit copies the current list, changes the copy and hands it to
 * saveAndPublish(), which stores it and then swaps the state. Whoever still holds the earlier list
 * keeps an unchanged snapshot. The edits are coroutines by signature but never suspend, so on one
 * thread two of them cannot interleave.
 */
#include "transfer/favorites/favoritedevicesservice.h"

#include "core/json/jsonparse.h"
#include "core/persistence/preferencekeys.h"
#include "core/persistence/preferencesstore.h"

#include <QStringList>
#include <exception>

namespace parcelo {

QList<FavoriteDevice> loadFavoriteDevices(const PreferencesStore &prefs, const Logger &logger)
{
    QList<FavoriteDevice> devices;
    // A key that was never written gives an empty list, not an error.
    const QStringList texts
        = prefs.getStringList(QString::fromLatin1(prefkeys::kDevices)).value_or(QStringList());
    for (const QString &text : texts) {
        try {
            devices.append(FavoriteDevice::fromJson(
                parseJson(text.toUtf8(), QStringLiteral("FavoriteDevice"))));
        } catch (const std::exception &error) {
            // One damaged entry must not cost the user every other pairing.
            logger.warning(QStringLiteral("Dropping a stored paired device that does not decode"),
                QString::fromUtf8(error.what()));
        }
    }
    return devices;
}

void saveFavoriteDevices(PreferencesStore &prefs, const QList<FavoriteDevice> &devices)
{
    QStringList texts;
    texts.reserve(devices.size());
    for (const FavoriteDevice &device : devices)
        texts.append(QString::fromUtf8(encodeJson(device.toJson())));
    prefs.setStringList(QString::fromLatin1(prefkeys::kDevices), texts);
}

// The base starts with an empty list because loading needs m_logger, which is initialised only
// after the base; the body then sets the real list.
FavoriteDevicesService::FavoriteDevicesService(PreferencesStore &prefs)
    : StateNotifier<FavoriteDeviceList>(std::make_shared<const QList<FavoriteDevice>>())
    , m_prefs(prefs)
    , m_logger(QStringLiteral("FavoriteDevices"))
{
    setState(std::make_shared<const QList<FavoriteDevice>>(loadFavoriteDevices(m_prefs, m_logger)));
}

void FavoriteDevicesService::saveAndPublish(QList<FavoriteDevice> list)
{
    saveFavoriteDevices(m_prefs, list); // throws before the state changes
    setState(std::make_shared<const QList<FavoriteDevice>>(std::move(list)));
}

QCoro::Task<> FavoriteDevicesService::addOrReplace(FavoriteDevice device)
{
    QList<FavoriteDevice> list = *state();
    auto it = std::find_if(list.begin(), list.end(),
        [&](const FavoriteDevice &d) { return d.fingerprint == device.fingerprint; });
    if (it != list.end())
        *it = std::move(device);
    else
        list.append(std::move(device));
    saveAndPublish(std::move(list));
    // Makes the function a coroutine, so a failed save reaches the caller through the task.
    co_return;
}

QCoro::Task<> FavoriteDevicesService::updateAddress(
    QString fingerprint, QString alias, QString ip, int port)
{
    QList<FavoriteDevice> list = *state();
    auto it = std::find_if(list.begin(), list.end(),
        [&](const FavoriteDevice &d) { return d.fingerprint == fingerprint; });
    // The end check comes first, as the comparisons dereference the iterator.
    if (it == list.end() || (it->alias == alias && it->ip == ip && it->port == port))
        co_return;
    it->alias = alias;
    it->ip = ip;
    it->port = port;
    saveAndPublish(std::move(list));
}

// Saves and publishes even when no entry matched.
QCoro::Task<> FavoriteDevicesService::remove(QString fingerprint)
{
    QList<FavoriteDevice> list = *state();
    list.removeIf([&](const FavoriteDevice &d) { return d.fingerprint == fingerprint; });
    saveAndPublish(std::move(list));
    co_return;
}

QCoro::Task<> FavoriteDevicesService::move(int from, int to)
{
    QList<FavoriteDevice> list = *state();
    // An empty list rejects every index. With three entries A, B, C, moving 0 to 2 gives B, C, A.
    if (from < 0 || from >= list.size() || to < 0 || to >= list.size())
        co_return;
    list.move(from, to);
    saveAndPublish(std::move(list));
}

// Returns a copy, which stays valid after the list is replaced.
std::optional<FavoriteDevice> FavoriteDevicesService::findById(const QString &id) const
{
    for (const FavoriteDevice &device : *state()) {
        if (device.id == id)
            return device;
    }
    return std::nullopt;
}

std::optional<FavoriteDevice> FavoriteDevicesService::findByFingerprint(
    const QString &fingerprint) const
{
    for (const FavoriteDevice &device : *state()) {
        if (device.fingerprint == fingerprint)
            return device;
    }
    return std::nullopt;
}

} // namespace parcelo
