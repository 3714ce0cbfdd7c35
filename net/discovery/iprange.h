#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace parcelo {

// A range of IPv4 addresses, both ends included, as 32-bit values.
struct IpRange
{
    quint32 start = 0;
    quint32 end = 0;

    qint64 size() const { return qint64(end) - qint64(start) + 1; }
    bool operator==(const IpRange &) const = default;
};

// A scan of more addresses than this would flood the network for minutes; a range this
// size already covers a whole /16.
inline constexpr qint64 kMaxIpRangeSize = 65536;

// Why a range text was not accepted.
enum class IpRangeRefusal {
    Malformed, // not "a.b.c.d-e" or "a.b.c.d-w.x.y.z", or a number that cannot be read
    OctetOutOfRange, // a part (or the short end) outside 0..255
    Reversed, // the end lies below the start
    TooLarge, // more than kMaxIpRangeSize addresses
};

QString describe(IpRangeRefusal refusal);

// The range of a text "a.b.c.d-e" (e replaces the last octet of the start) or
// "a.b.c.d-w.x.y.z", blanks around either end allowed. Nothing for any other text; the
// reason goes to refusal when one is given. The settings dialog validates with it too.
std::optional<IpRange> parseIpRange(const QString &text, IpRangeRefusal *refusal = nullptr);

// "a.b.c.d" with each piece a decimal number, folded to 32 bits without bounding the
// pieces (so "1.2.3.300" reads as 1.2.4.44); nothing when a piece is missing or not a
// number.
std::optional<quint32> ipv4ToInt(const QString &text);
QString intToIpv4(quint32 value);

} // namespace parcelo
