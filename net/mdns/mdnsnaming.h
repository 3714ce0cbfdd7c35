#pragma once

#include "net/mdns/dnssdtypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace parcelo {

inline constexpr auto kMdnsServiceType = "_velkor-parcelox._tcp";
inline constexpr auto kDefaultMdnsServiceName = "Parcelo";

// A DNS label, and so a DNS-SD instance name, holds at most 63 bytes.
inline constexpr qsizetype kMaxServiceNameBytes = 63;
// One TXT string (key, "=", value) holds at most 255 bytes.
inline constexpr qsizetype kMaxTxtStringBytes = 255;
// "ip4=" leaves this much for the address list inside one TXT string.
inline constexpr qsizetype kMaxTxtAddressesLength = kMaxTxtStringBytes - 4;

QString mdnsServiceType();

// The advertised instance name: the device name, or "Parcelo" when it is empty or only
// blanks, cut to 63 bytes of UTF-8 without splitting a character.
QString mdnsServiceName(const QString &deviceName);

// The IPv4 texts among the addresses joined by ","; stops before the first address that
// would make the text longer than maxLength. Empty means: publish no "ip4".
QString joinTxtAddresses(
    const QStringList &addresses, qsizetype maxLength = kMaxTxtAddressesLength);

// "v", "fp" and, when there is an address to give, "ip4".
TxtEntries advertisedTxt(const QString &fingerprint, const QStringList &localIps);

// The wire strings of TXT entries; a value that would overflow its string is cut on a
// character boundary.
QList<QByteArray> encodeTxt(const TxtEntries &entries);

// Received TXT strings to attributes: strings without a key, or with a key that is not
// printable ASCII, are dropped; the first occurrence of a key wins.
TxtAttributes parseTxt(const QList<QByteArray> &strings);

// Cuts UTF-8 text to at most maxBytes without splitting a character.
QByteArray truncateUtf8(const QByteArray &utf8, qsizetype maxBytes);

} // namespace parcelo
