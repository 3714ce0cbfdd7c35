/*
 * Gathers IPv4 candidates for a peer from its TXT list and its resolved host addresses, scores
 * each by how near it lies to this device's own addresses, and sorts them. Everything rests on one
 * strict parser that turns text into a 32-bit number, on which the network tests are plain mask
 * comparisons. A low score only moves a candidate back; it is never dropped for it.
 */
#include "net/mdns/addressranking.h"

#include <QList>
#include <QStringView>
#include <algorithm>

namespace parcelo {

namespace {

constexpr int kScoreKnown = 1000;
constexpr int kScoreSameSlash24 = 900;
constexpr int kScoreSameSlash16 = 700;
constexpr int kScorePrivate = 300;
constexpr int kScoreLinkLocal = 100;

constexpr quint32 kMask24 = 0xFFFFFF00u;
constexpr quint32 kMask16 = 0xFFFF0000u;

bool inNetwork(quint32 address, quint32 network, quint32 mask)
{
    // The network must have its host bits cleared, or nothing matches; callers passing a local
    // address mask it first.
    return (address & mask) == network;
}

} // namespace

std::optional<quint32> parseIpv4(const QString &text)
{
    const QList<QStringView> parts = QStringView(text).split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QStringView part : parts) {
        // Split keeps empty parts, so "1..2.3" gets this far and is refused here. Three digits at
        // most also keep the number below 1000, far from overflow.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.front() == u'0'))
            return std::nullopt;
        int number = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            number = number * 10 + (c.unicode() - u'0');
        }
        if (number > 255)
            return std::nullopt;
        value = (value << 8) | quint32(number);
    }
    return value;
}

bool isIpv4Text(const QString &text)
{
    return parseIpv4(text).has_value();
}

bool isPrivateIpv4(quint32 address)
{
    return inNetwork(address, 0x0A000000u, 0xFF000000u) // 10.0.0.0/8
        || inNetwork(address, 0xAC100000u, 0xFFF00000u) // 172.16.0.0/12
        || inNetwork(address, 0xC0A80000u, kMask16); // 192.168.0.0/16
}

bool isLinkLocalIpv4(quint32 address)
{
    return inNetwork(address, 0xA9FE0000u, kMask16); // 169.254.0.0/16
}

int scoreAddress(
    const QString &address, const QStringList &localIps, const std::optional<QString> &knownIp)
{
    // Compared as text before parsing, so a known address wins even if it is not IPv4.
    if (knownIp && address == *knownIp)
        return kScoreKnown;
    const std::optional<quint32> value = parseIpv4(address);
    if (!value)
        return 0;

    // Positions are those of the local list; entries that are not addresses are skipped.
    QList<std::optional<quint32>> locals;
    locals.reserve(localIps.size());
    for (const QString &local : localIps)
        locals.append(parseIpv4(local));
    for (qsizetype j = 0; j < locals.size(); ++j) {
        if (locals[j] && inNetwork(*value, *locals[j] & kMask24, kMask24))
            return kScoreSameSlash24 - int(j);
    }
    for (qsizetype j = 0; j < locals.size(); ++j) {
        if (locals[j] && inNetwork(*value, *locals[j] & kMask16, kMask16))
            return kScoreSameSlash16 - int(j);
    }
    if (isLinkLocalIpv4(*value))
        return kScoreLinkLocal;
    if (isPrivateIpv4(*value))
        return kScorePrivate;
    return 0;
}

QStringList rankAddresses(const std::optional<QString> &txtAddresses,
    const QStringList &hostAddresses, const QStringList &localIps,
    const std::optional<QString> &knownIp)
{
    QStringList candidates;
    if (txtAddresses) {
        qsizetype taken = 0;
        for (const QString &part : txtAddresses->split(u',')) {
            // Counts accepted entries only, so refused or repeated ones do not use up the limit.
            if (taken == kMaxTxtProbeAddresses)
                break;
            const QString address = part.trimmed();
            const std::optional<quint32> value = parseIpv4(address);
            if (!value || !(isPrivateIpv4(*value) || isLinkLocalIpv4(*value)))
                continue;
            if (!candidates.contains(address)) {
                candidates.append(address);
                ++taken;
            }
        }
    }
    for (const QString &address : hostAddresses) {
        // Public addresses are allowed here, unlike in the TXT list. Comparing text is enough to
        // find repeats, since the parser accepts just one spelling per address.
        if (isIpv4Text(address) && !candidates.contains(address))
            candidates.append(address);
    }

    std::vector<std::pair<int, QString>> scored;
    scored.reserve(size_t(candidates.size()));
    for (const QString &candidate : candidates)
        scored.emplace_back(scoreAddress(candidate, localIps, knownIp), candidate);
    // Must be stable: equal scores keep TXT entries ahead of host addresses.
    std::stable_sort(scored.begin(), scored.end(),
        [](const auto &a, const auto &b) { return a.first > b.first; });

    QStringList ranked;
    ranked.reserve(candidates.size());
    for (auto &entry : scored)
        ranked.append(std::move(entry.second));
    return ranked;
}

} // namespace parcelo
