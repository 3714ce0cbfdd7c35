#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <optional>

namespace parcelo {

// One interface as the operating system lists it.
struct NetworkInterfaceInfo
{
    QString name;
    int index = 0;
    QList<QHostAddress> addresses; // in the system's order, IPv4 and IPv6
    bool operator==(const NetworkInterfaceInfo &) const = default;
};

// Where the discovery services read this device's interfaces from. Injected so that
// tests can hand in any address layout.
class NetworkInterfaceProvider
{
public:
    virtual ~NetworkInterfaceProvider() = default;
    // Throws std::runtime_error when the system cannot list its interfaces.
    virtual QList<NetworkInterfaceInfo> interfaces() const = 0;
    // The IPv4 address of the Wi-Fi link, none when there is no such link.
    // Throws std::runtime_error when it cannot be read.
    virtual std::optional<QString> wifiAddress() const = 0;
};

// QNetworkInterface (links that are up), and /sys/class/net/<name>/wireless to tell a Wi-Fi link.
class SystemInterfaceProvider final : public NetworkInterfaceProvider
{
public:
    QList<NetworkInterfaceInfo> interfaces() const override;
    std::optional<QString> wifiAddress() const override;
};

} // namespace parcelo
