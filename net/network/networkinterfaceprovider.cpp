/*
 * Reads interfaces and the Wi-Fi address from Qt's interface list, afresh on each call and without
 * a cache. An interface that is up is enough for the list, while the Wi-Fi address also needs a
 * running link.
 */
#include "net/network/networkinterfaceprovider.h"

#include <QFileInfo>
#include <QNetworkInterface>

namespace parcelo {

namespace {

// Either sysfs entry marks the link as wireless when Qt's type does not say so.
bool isWireless(const QNetworkInterface &iface)
{
    if (iface.type() == QNetworkInterface::Wifi)
        return true;
    const QString base = QStringLiteral("/sys/class/net/") + iface.name();
    return QFileInfo::exists(base + QStringLiteral("/wireless"))
        || QFileInfo::exists(base + QStringLiteral("/phy80211"));
}

} // namespace

QList<NetworkInterfaceInfo> SystemInterfaceProvider::interfaces() const
{
    QList<NetworkInterfaceInfo> result;
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        // A link that is down keeps its configured addresses, but no peer can reach them.
        if (!iface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        NetworkInterfaceInfo info;
        info.name = iface.name();
        info.index = iface.index();
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            info.addresses.append(entry.ip());
        result.append(std::move(info));
    }
    return result;
}

std::optional<QString> SystemInterfaceProvider::wifiAddress() const
{
    const auto all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        const auto flags = iface.flags();
        // A Wi-Fi interface can be up without being connected; IsRunning leaves that case out.
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning) || !isWireless(iface))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            // The first IPv4 address in system order wins; a wireless link without one is passed
            // over and the search goes on.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    return std::nullopt;
}

} // namespace parcelo
