/*
 * Checks how candidate addresses of a peer are recognised, scored and put in order. The first
 * table fixes what counts as IPv4 text, the second the exact score of one address, and the third
 * the order and selection that rankAddresses makes from a TXT list and resolved hosts. The
 * expected orders in the last table agree with the scores in the second, with ties left in input
 * order.
 */
#include "net/mdns/addressranking.h"

#include <gtest/gtest.h>

using namespace parcelo;

TEST(MdnsAddress, RecognisesOnlyPlainDottedQuads)
{
    // Signs, blanks, leading zeros and hex parts are listed because lenient number parsers take
    // them; 010, for example, can be read as octal 8.
    const std::pair<const char *, bool> cases[] = {
        {"192.168.1.7", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1.2.3.", false},
        {" 1.2.3.4", false},
        {"1.2.3.-4", false},
        {"+1.2.3.4", false},
        {"010.0.0.1", false},
        {"1.2.3.4a", false},
        {"0x7f.0.0.1", false},
        {"", false},
        {"fe80::1", false},
    };
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(isIpv4Text(QString::fromLatin1(text)), valid) << text;
}

TEST(MdnsAddress, ScoresByFirstMatchingRule)
{
    struct Case
    {
        const char *label;
        QString address;
        QStringList localIps;
        std::optional<QString> knownIp;
        int expected;
    };
    const QStringList locals {QStringLiteral("192.168.1.7"), QStringLiteral("10.20.30.40")};
    const Case cases[] = {
        {"known address wins", QStringLiteral("8.8.8.8"), locals, QStringLiteral("8.8.8.8"), 1000},
        {"same /24 as the first local", QStringLiteral("192.168.1.99"), locals, {}, 900},
        {"same /24 as the second local", QStringLiteral("10.20.30.1"), locals, {}, 899},
        {"a local that is not an address keeps its position", QStringLiteral("10.20.30.1"),
            {QStringLiteral("bogus"), QStringLiteral("10.20.30.40")}, {}, 899},
        {"/24 beats /16 of an earlier local", QStringLiteral("10.20.30.2"),
            {QStringLiteral("10.20.99.1"), QStringLiteral("10.20.30.40")}, {}, 899},
        {"same /16", QStringLiteral("192.168.50.1"), locals, {}, 700},
        {"same /16 of the second local", QStringLiteral("10.20.0.1"), locals, {}, 699},
        {"private elsewhere", QStringLiteral("172.16.5.5"), locals, {}, 300},
        {"172.32 is not private", QStringLiteral("172.32.0.1"), locals, {}, 0},
        {"link-local", QStringLiteral("169.254.3.4"), locals, {}, 100},
        {"public", QStringLiteral("8.8.8.8"), locals, {}, 0},
        {"not an address", QStringLiteral("host.local"), locals, {}, 0},
        {"no local addresses", QStringLiteral("192.168.1.99"), {}, {}, 300},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scoreAddress(c.address, c.localIps, c.knownIp), c.expected) << c.label;
}

TEST(MdnsAddress, RanksCandidatesBestFirst)
{
    struct Case
    {
        const char *label;
        // Comma-separated text as the peer sent it; no value means there is no such list, and the
        // hosts alone are ranked.
        std::optional<QString> txt;
        QStringList hosts;
        QStringList localIps;
        std::optional<QString> knownIp;
        QStringList expected;
    };
    const QStringList home {QStringLiteral("192.168.1.7")};
    const Case cases[] = {
        {"TXT only, same network first", QStringLiteral("10.0.0.5,192.168.1.20"), {}, home, {},
            {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")}},
        {"trimmed and without repeats; host address appended",
            QStringLiteral(" 10.0.0.5 , 10.0.0.5,"),
            {QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")}, home, {},
            {QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")}},
        {"equal scores keep TXT before host order", QStringLiteral("10.1.1.1"),
            {QStringLiteral("172.16.0.1")}, {}, {},
            {QStringLiteral("10.1.1.1"), QStringLiteral("172.16.0.1")}},
        {"known address first", QStringLiteral("192.168.1.20"), {QStringLiteral("192.168.1.30")},
            home, QStringLiteral("192.168.1.30"),
            {QStringLiteral("192.168.1.30"), QStringLiteral("192.168.1.20")}},
        // A TXT record is written by the peer: it may only point at private and link-local
        // addresses, and only at a few of them.
        {"public and loopback TXT entries are not probed",
            QStringLiteral("8.8.8.8,127.0.0.1,169.254.1.1,junk"), {}, home, {},
            {QStringLiteral("169.254.1.1")}},
        {"at most four TXT addresses",
            QStringLiteral("10.0.0.1,10.0.0.2,10.0.0.3,10.0.0.4,10.0.0.5,10.0.0.6"),
            {QStringLiteral("192.168.1.9")}, home, {},
            {QStringLiteral("192.168.1.9"), QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.2"),
                QStringLiteral("10.0.0.3"), QStringLiteral("10.0.0.4")}},
        {"resolved host addresses are kept even when public", {}, {QStringLiteral("203.0.113.9")},
            home, {}, {QStringLiteral("203.0.113.9")}},
        {"nothing usable", QStringLiteral("x,y"), {QStringLiteral("fe80::1")}, home, {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rankAddresses(c.txt, c.hosts, c.localIps, c.knownIp), c.expected) << c.label;
}
