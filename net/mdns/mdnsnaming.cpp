/*
 * Builds the service name and TXT data to advertise and reads received TXT data back.
 * advertisedTxt() lists the entries, taking its addresses from joinTxtAddresses(), and encodeTxt()
 * turns them into wire strings; parseTxt() goes the other way. Byte limits are applied with
 * truncateUtf8().
 */
#include "net/mdns/mdnsnaming.h"

#include "core/records/registerdto.h"
#include "net/mdns/addressranking.h"

namespace parcelo {

QString mdnsServiceType()
{
    return QString::fromLatin1(kMdnsServiceType);
}

QByteArray truncateUtf8(const QByteArray &utf8, qsizetype maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    // Reading the byte at cut is in range because the text is longer than maxBytes. If a two-byte
    // character fills bytes 62 and 63 and the limit is 63, cut moves to 62 and the whole character
    // goes.
    qsizetype cut = maxBytes;
    // Step back over continuation bytes (10xxxxxx) so the cut falls before a lead byte.
    while (cut > 0 && (quint8(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    return utf8.left(cut);
}

QString mdnsServiceName(const QString &deviceName)
{
    // Trimming serves only this test; a name with other text keeps its outer blanks.
    if (deviceName.trimmed().isEmpty())
        return QString::fromLatin1(kDefaultMdnsServiceName);
    return QString::fromUtf8(truncateUtf8(deviceName.toUtf8(), kMaxServiceNameBytes));
}

QString joinTxtAddresses(const QStringList &addresses, qsizetype maxLength)
{
    QString text;
    for (const QString &address : addresses) {
        if (!isIpv4Text(address))
            continue;
        // The 1 is the comma. With 240 characters so far, an address of 11 gives 252, over the
        // default limit of 251, and the list ends there.
        const qsizetype grown = text.size() + (text.isEmpty() ? 0 : 1) + address.size();
        if (grown > maxLength)
            break;
        if (!text.isEmpty())
            text += u',';
        text += address;
    }
    return text;
}

TxtEntries advertisedTxt(const QString &fingerprint, const QStringList &localIps)
{
    TxtEntries entries {
        {QStringLiteral("v"), QString::fromUtf16(kProtocolVersion)},
        {QStringLiteral("fp"), fingerprint},
    };
    const QString addresses = joinTxtAddresses(localIps);
    if (!addresses.isEmpty())
        entries.emplace_back(QStringLiteral("ip4"), addresses);
    return entries;
}

QList<QByteArray> encodeTxt(const TxtEntries &entries)
{
    QList<QByteArray> strings;
    strings.reserve(qsizetype(entries.size()));
    for (const auto &[key, value] : entries) {
        // Key and "=" count toward the 255 bytes, so "fp=" leaves 252 for the value.
        const QByteArray head = key.toUtf8() + '=';
        strings.append(head + truncateUtf8(value.toUtf8(), kMaxTxtStringBytes - head.size()));
    }
    return strings;
}

namespace {

bool isValidTxtKey(const QByteArray &key)
{
    if (key.isEmpty())
        return false;
    for (const char c : key) {
        // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
        // 0x7E).
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

} // namespace

TxtAttributes parseTxt(const QList<QByteArray> &strings)
{
    TxtAttributes attributes;
    for (const QByteArray &string : strings) {
        // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c".
        const qsizetype eq = string.indexOf('=');
        const QByteArray key = eq < 0 ? string : string.left(eq);
        if (!isValidTxtKey(key))
            continue;
        const QString name = QString::fromLatin1(key).toLower();
        // Tested after lower-casing, so "V=2" following "v=1" is ignored.
        if (attributes.contains(name))
            continue;
        attributes.insert(name, eq < 0 ? QString() : QString::fromUtf8(string.mid(eq + 1)));
    }
    return attributes;
}

} // namespace parcelo
