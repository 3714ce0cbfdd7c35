/*
 * Turns address-range text into a pair of 32-bit values and back into dotted form. parseIpRange
 * splits the text at the hyphen, folds each full address with ipv4ToInt, then checks octets, order
 * and size, stopping at the first refusal; describe gives the wording for it. ipv4ToInt does not
 * bound its pieces, so parseIpRange pairs it with hasByteOctets.
 */
#include "net/discovery/iprange.h"

#include <QStringList>

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {

std::optional<qint64> readDecimal(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Every piece of a dotted address within 0..255 (the address must already read).
bool hasByteOctets(const QString &text)
{
    // Indexes four pieces unchecked, so callers run ipv4ToInt first, which rejects text with
    // fewer.
    const QStringList pieces = text.split(u'.');
    for (qsizetype i = 0; i < 4; ++i) {
        const std::optional<qint64> piece = readDecimal(pieces[i]);
        if (!piece || *piece < 0 || *piece > 255)
            return false;
    }
    return true;
}

} // namespace

QString describe(IpRangeRefusal refusal)
{
    switch (refusal) {
    case IpRangeRefusal::Malformed:
        return u"not a range of the form a.b.c.d-e or a.b.c.d-w.x.y.z"_s;
    case IpRangeRefusal::OctetOutOfRange:
        return u"a number lies outside 0 to 255"_s;
    case IpRangeRefusal::Reversed:
        return u"the end lies below the start"_s;
    case IpRangeRefusal::TooLarge:
        return u"more than %1 addresses"_s.arg(kMaxIpRangeSize);
    }
    return {};
}

std::optional<quint32> ipv4ToInt(const QString &text)
{
    const QStringList pieces = text.split(u'.');
    if (pieces.size() < 4)
        return std::nullopt;
    quint64 value = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        const std::optional<qint64> piece = readDecimal(pieces[i]);
        if (!piece)
            return std::nullopt;
        // Adding lets an oversized piece carry into its neighbour: 300 leaves 44 and raises the
        // piece before it by one.
        value = (value << 8) + quint64(*piece);
    }
    return quint32(value & 0xffffffffu);
}

QString intToIpv4(quint32 value)
{
    return u"%1.%2.%3.%4"_s.arg(value >> 24)
        .arg((value >> 16) & 0xff)
        .arg((value >> 8) & 0xff)
        .arg(value & 0xff);
}

std::optional<IpRange> parseIpRange(const QString &text, IpRangeRefusal *refusal)
{
    const auto refuse = [refusal](IpRangeRefusal why) -> std::optional<IpRange> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };

    const QStringList parts = text.split(u'-');
    // The dot count is checked here because ipv4ToInt ignores pieces after the fourth.
    if (parts.size() != 2 || parts[0].split(u'.').size() != 4)
        return refuse(IpRangeRefusal::Malformed);
    const QString first = parts[0].trimmed();
    const QString second = parts[1].trimmed();

    const std::optional<quint32> start = ipv4ToInt(first);
    if (!start)
        return refuse(IpRangeRefusal::Malformed);
    // Out-of-range octets would otherwise wrap into some unrelated address.
    if (!hasByteOctets(first))
        return refuse(IpRangeRefusal::OctetOutOfRange);

    quint32 end = 0;
    if (!second.contains(u'.')) {
        const std::optional<qint64> last = readDecimal(second);
        if (!last)
            return refuse(IpRangeRefusal::Malformed);
        if (*last < 0 || *last > 255)
            return refuse(IpRangeRefusal::OctetOutOfRange);
        end = (*start & 0xffffff00u) | quint32(*last);
    } else {
        const std::optional<quint32> full = ipv4ToInt(second);
        if (!full)
            return refuse(IpRangeRefusal::Malformed);
        if (second.split(u'.').size() != 4 || !hasByteOctets(second))
            return refuse(second.split(u'.').size() != 4 ? IpRangeRefusal::Malformed
                                                         : IpRangeRefusal::OctetOutOfRange);
        end = *full;
    }

    // Equal ends pass and give a range of one address.
    if (end < *start)
        return refuse(IpRangeRefusal::Reversed);
    const IpRange range {*start, end};
    if (range.size() > kMaxIpRangeSize)
        return refuse(IpRangeRefusal::TooLarge);
    return range;
}

} // namespace parcelo
