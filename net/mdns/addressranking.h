#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace parcelo {

// A TXT record may name other addresses of its device; only this many of them are probed,
// so one record cannot make this device send requests to a long list of hosts.
inline constexpr qsizetype kMaxTxtProbeAddresses = 4;

// Four dot-separated decimal numbers 0..255, without signs, blanks or leading zeros
// (a leading zero reads as octal to some URL parsers, so "010.0.0.1" is refused).
bool isIpv4Text(const QString &text);
std::optional<quint32> parseIpv4(const QString &text);

bool isPrivateIpv4(quint32 address); // 10/8, 172.16/12, 192.168/16
bool isLinkLocalIpv4(quint32 address); // 169.254/16

// How good a candidate address is for reaching a peer from this device (higher first).
int scoreAddress(
    const QString &address, const QStringList &localIps, const std::optional<QString> &knownIp);

// The IPv4 candidates of a resolved service, best first: the TXT "ip4" list (private
// and link-local entries only, at most kMaxTxtProbeAddresses), then the resolved host
// addresses, without repeats; equal scores keep that order.
QStringList rankAddresses(const std::optional<QString> &txtAddresses,
    const QStringList &hostAddresses, const QStringList &localIps,
    const std::optional<QString> &knownIp);

} // namespace parcelo
