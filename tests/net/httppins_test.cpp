/*
 * Checks the cache that ties an address and port to the certificate fingerprints expected there.
 * The tests pin with expect, present a certificate with acceptCertificate and read back what was
 * shown with observedFor. With no live pin a non-null certificate is accepted; with live pins it
 * must match one of them. Where expiry matters a fake clock is passed in, so the 120-second limit
 * is crossed without waiting.
 */
#include "fakeclock.h"
#include "net/http/peerfingerprintcache.h"
#include "support/clientfixtures.h"

#include <gtest/gtest.h>
#include <vector>

using namespace parcelo;
using namespace parcelo::test;
using namespace std::chrono_literals;

namespace {

const QString kIp = QStringLiteral("192.168.1.5");
constexpr int kPort = 41284;

// A pin step: at `at` seconds after the start, pin `fingerprint` (empty: no pin).
struct Pin
{
    int at;
    QString fingerprint;
};

struct PinCase
{
    const char *name;
    // Offsets must not decrease along the list or exceed presentAt, because the clock moves by
    // differences and would otherwise get a negative step.
    std::vector<Pin> pins;
    int presentAt; // seconds after the start
    const char *presented; // fixture name of the certificate shown
    bool accepted;
};

} // namespace

TEST(PeerFingerprintCacheTest, DecidesByLivePins)
{
    const QString a = fixtureFingerprint(QStringLiteral("peer_a"));
    const QString b = fixtureFingerprint(QStringLiteral("peer_b"));
    // A pin set at 0 still binds at 120 and has lapsed at 121. The renewed pin is shown a
    // certificate at 200, which is 200 seconds after the first pin but 100 after the second, so a
    // refusal there proves that pinning again restarts the lifetime.
    const std::vector<PinCase> cases = {
        {"no pin accepts anything", {}, 0, "peer_b", true},
        {"pinned fingerprint accepted", {{0, a}}, 10, "peer_a", true},
        {"other fingerprint refused", {{0, a}}, 10, "peer_b", false},
        {"refused up to the last second", {{0, a}}, 120, "peer_b", false},
        {"either of two pins accepted", {{0, a}, {1, b}}, 2, "peer_b", true},
        {"upper-case pin matches", {{0, a.toUpper()}}, 1, "peer_a", true},
        {"expired pin accepts anything", {{0, a}}, 121, "peer_b", true},
        {"renewed pin still binds", {{0, a}, {100, a}}, 200, "peer_b", false},
    };
    for (const PinCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clock and cache are new for each case, so pins cannot leak from one row to the next.
        FakeClock clock;
        const auto start = clock.now();
        PeerFingerprintCache cache(clock);
        for (const Pin &pin : c.pins) {
            // Turns an offset from the start into a step from the current time: pins at 0 and 100
            // give steps of 0 and 100 seconds.
            clock.advance(start + std::chrono::seconds(pin.at) - clock.now());
            cache.expect(pin.fingerprint, kIp, kPort);
        }
        clock.advance(start + std::chrono::seconds(c.presentAt) - clock.now());
        const QSslCertificate shown = fixtureCertificate(QString::fromLatin1(c.presented));
        EXPECT_EQ(cache.acceptCertificate(shown, kIp, kPort), c.accepted);
        // What was shown is recorded whether or not it was accepted.
        EXPECT_EQ(cache.observedFor(kIp, kPort), PeerFingerprintCache::fingerprintOf(shown));
    }
}

TEST(PeerFingerprintCacheTest, PinsAreKeyedByAddressAndPort)
{
    PeerFingerprintCache cache;
    cache.expect(fixtureFingerprint(QStringLiteral("peer_a")), kIp, kPort);
    const QSslCertificate b = fixtureCertificate(QStringLiteral("peer_b"));
    EXPECT_FALSE(cache.acceptCertificate(b, kIp, kPort));
    // The certificate just refused passes here because neither the next port nor the other address
    // has a pin.
    EXPECT_TRUE(cache.acceptCertificate(b, kIp, kPort + 1));
    EXPECT_TRUE(cache.acceptCertificate(b, QStringLiteral("192.168.1.6"), kPort));
}

TEST(PeerFingerprintCacheTest, ExpiredPinIsDroppedWithoutRefusingLaterCertificates)
{
    FakeClock clock;
    PeerFingerprintCache cache(clock);
    cache.expect(fixtureFingerprint(QStringLiteral("peer_a")), kIp, kPort);
    clock.advance(121s);
    const QSslCertificate b = fixtureCertificate(QStringLiteral("peer_b"));
    EXPECT_TRUE(cache.acceptCertificate(b, kIp, kPort));
    // A new pin starts a fresh pin set: the expired one is gone, not revived.
    cache.expect(PeerFingerprintCache::fingerprintOf(b), kIp, kPort);
    // With the old pin still in the set, peer_a would match it and be accepted.
    EXPECT_FALSE(cache.acceptCertificate(fixtureCertificate(QStringLiteral("peer_a")), kIp, kPort));
}

TEST(PeerFingerprintCacheTest, NullCertificateIsRefusedEvenWithoutPin)
{
    PeerFingerprintCache cache;
    EXPECT_FALSE(cache.acceptCertificate(QSslCertificate(), kIp, kPort));
    // A null certificate leaves no record, unlike a real one that is refused.
    EXPECT_EQ(cache.observedFor(kIp, kPort), std::nullopt);
}

TEST(PeerFingerprintCacheTest, ObservedMapIsClearedOncePast256Addresses)
{
    PeerFingerprintCache cache;
    const QSslCertificate a = fixtureCertificate(QStringLiteral("peer_a"));
    for (int i = 0; i < 256; ++i)
        cache.acceptCertificate(a, QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256), kPort);
    EXPECT_TRUE(cache.observedFor(QStringLiteral("10.0.0.0"), kPort).has_value());
    EXPECT_TRUE(cache.observedFor(QStringLiteral("10.0.0.255"), kPort).has_value());

    // The next recording, even for a known address, clears the map first.
    cache.acceptCertificate(a, QStringLiteral("10.0.0.7"), kPort);
    EXPECT_EQ(cache.observedFor(QStringLiteral("10.0.0.0"), kPort), std::nullopt);
    EXPECT_TRUE(cache.observedFor(QStringLiteral("10.0.0.7"), kPort).has_value());
}

TEST(PeerFingerprintCacheTest, FingerprintIsSha1OfDerInLowerCaseHex)
{
    const QSslCertificate a = fixtureCertificate(QStringLiteral("peer_a"));
    EXPECT_EQ(PeerFingerprintCache::fingerprintOf(a), fixtureFingerprint(QStringLiteral("peer_a")));
    // The literal checks the result independently of the fixture helper: 20 bytes of SHA-1 as 40
    // hex digits. Replacing the peer_a fixture changes this value.
    EXPECT_EQ(PeerFingerprintCache::fingerprintOf(a),
        QStringLiteral("d79d40fd8762fe980eb15816d7bc48f0f5cb788f"));
}
