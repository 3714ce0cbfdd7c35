#include "net/mdns/mdnsnaming.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

QString repeat(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

TEST(MdnsServiceName, FallsBackAndCutsOnCharacterBoundary)
{
    struct Case
    {
        const char *label;
        QString deviceName;
        QString expected;
    };
    const QString a63 = repeat(QStringLiteral("a"), 63);
    // "é" is two bytes in UTF-8: 31 of them fill 62 bytes, a 32nd would split at byte 63.
    const QString e32 = repeat(QStringLiteral("é"), 32);
    const QString e31 = repeat(QStringLiteral("é"), 31);
    // A four-byte character (surrogate pair in UTF-16) straddling the limit is dropped whole.
    const QString emoji = a63.left(61) + QString::fromUtf8("\xF0\x9F\x93\xA6");
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("Parcelo")},
        {"blanks only", QStringLiteral(" \t  "), QStringLiteral("Parcelo")},
        {"kept as typed", QStringLiteral(" My Mac "), QStringLiteral(" My Mac ")},
        {"exactly 63 bytes", a63, a63},
        {"64 bytes of ASCII", a63 + u'b', a63},
        {"two-byte characters", e32, e31},
        {"four-byte character at the limit", emoji, a63.left(61)},
    };
    for (const Case &c : cases) {
        const QString name = mdnsServiceName(c.deviceName);
        EXPECT_EQ(name, c.expected) << c.label;
        EXPECT_LE(name.toUtf8().size(), kMaxServiceNameBytes) << c.label;
    }
}

TEST(MdnsTxt, JoinsAddressesWithinTheLimit)
{
    struct Case
    {
        const char *label;
        QStringList addresses;
        qsizetype maxLength;
        QString expected;
    };
    const Case cases[] = {
        {"none", {}, 251, QString()},
        {"non-IPv4 entries skipped",
            {QStringLiteral("fe80::1"), QStringLiteral("192.168.1.7"), QStringLiteral("host"),
                QStringLiteral("10.0.0.2")},
            251, QStringLiteral("192.168.1.7,10.0.0.2")},
        // 8 + 1 + 8 = 17 fits exactly; the third would make it 26.
        {"stops at the first that does not fit",
            {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.3")},
            17, QStringLiteral("10.0.0.1,10.0.0.2")},
        {"a later short address is not squeezed in",
            {QStringLiteral("10.0.0.1"), QStringLiteral("192.168.100.100"),
                QStringLiteral("1.2.3.4")},
            20, QStringLiteral("10.0.0.1")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(joinTxtAddresses(c.addresses, c.maxLength), c.expected) << c.label;
}

TEST(MdnsTxt, AdvertisedAttributesFitOneTxtStringEach)
{
    QStringList many;
    for (int i = 0; i < 60; ++i)
        many.append(QStringLiteral("192.168.%1.%2").arg(100 + i).arg(200 + i));
    const QString fp = repeat(QStringLiteral("ab"), 20);

    const TxtEntries entries = advertisedTxt(fp, many);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], std::make_pair(QStringLiteral("v"), QStringLiteral("F10")));
    EXPECT_EQ(entries[1], std::make_pair(QStringLiteral("fp"), fp));
    EXPECT_EQ(entries[2].first, QStringLiteral("ip4"));
    // The longest leading run of addresses that fits: each is 15 characters plus a comma.
    const QStringList kept = entries[2].second.split(u',');
    EXPECT_EQ(kept, many.mid(0, kept.size()));
    EXPECT_LE(entries[2].second.size(), kMaxTxtAddressesLength);
    EXPECT_GT(entries[2].second.size() + 16, kMaxTxtAddressesLength);
    for (const QByteArray &string : encodeTxt(entries))
        EXPECT_LE(string.size(), kMaxTxtStringBytes);

    EXPECT_EQ(advertisedTxt(fp, {}).size(), 2u) << "no addresses, no ip4";
}

TEST(MdnsTxt, ParsesReceivedStrings)
{
    const TxtAttributes parsed = parseTxt({
        "v=F10",
        "FP=AbC", // keys are case-insensitive, values kept as sent
        "fp=second", // a repeated key: the first one wins
        "ip4=10.0.0.5, 192.168.1.20",
        "flag", // a key without "=" is present with an empty value
        "=orphan", // no key
        "", // empty string
        "k\x01y=control", // key outside printable ASCII
        "alias=caf\xC3\xA9=x" // only the first "=" separates; UTF-8 value
    });
    const TxtAttributes expected {
        {QStringLiteral("v"), QStringLiteral("F10")},
        {QStringLiteral("fp"), QStringLiteral("AbC")},
        {QStringLiteral("ip4"), QStringLiteral("10.0.0.5, 192.168.1.20")},
        {QStringLiteral("flag"), QString()},
        {QStringLiteral("alias"), QString::fromUtf8("café=x")},
    };
    EXPECT_EQ(parsed, expected);
}

TEST(MdnsTxt, EncodeCutsAnOverlongValueOnACharacterBoundary)
{
    const QList<QByteArray> strings
        = encodeTxt({{QStringLiteral("ip4"), repeat(QStringLiteral("é"), 200)}});
    ASSERT_EQ(strings.size(), 1);
    // 251 bytes are left after "ip4=": 125 two-byte characters, the 126th would be split.
    EXPECT_EQ(strings[0].size(), 254);
    EXPECT_EQ(parseTxt(strings).value(QStringLiteral("ip4")), repeat(QStringLiteral("é"), 125));
}
