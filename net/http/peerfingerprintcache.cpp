/*
 * Records the latest fingerprint seen at each host and port and checks it against short-lived
 * pins. expect adds or renews pins, and acceptFingerprint records first, then decides. Both build
 * their keys with keyFor, and both drop expired pins as they run, so no timer is needed.
 */
#include "net/http/peerfingerprintcache.h"

#include "core/security/fingerprint.h"

#include <QCryptographicHash>

namespace parcelo {

PeerFingerprintCache::PeerFingerprintCache(const Clock &clock)
    : m_clock(clock)
{
}

QString PeerFingerprintCache::keyFor(const QString &host, int port)
{
    return host.toLower() + u':' + QString::number(port);
}

QString PeerFingerprintCache::fingerprintOf(const QSslCertificate &certificate)
{
    if (certificate.isNull())
        return {};
    const QByteArray der = certificate.toDer();
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex());
}

void PeerFingerprintCache::expect(const QString &fingerprint, const QString &ip, int port)
{
    const TimePoint current = m_clock.now();
    for (auto it = m_expected.begin(); it != m_expected.end();) {
        auto &pins = it.value();
        // The comparison is strict, so a pin still holds at the exact moment of its expiry.
        pins.removeIf([current](const auto &pin) { return pin.value() < current; });
        it = pins.isEmpty() ? m_expected.erase(it) : std::next(it);
    }
    // Inserting a fingerprint already pinned here replaces its expiry, which renews it.
    m_expected[keyFor(ip, port)].insert(
        fingerprintKey(fingerprint), current + kFingerprintPinLifetime);
}

bool PeerFingerprintCache::acceptCertificate(
    const QSslCertificate &certificate, const QString &host, int port)
{
    const QString fingerprint = fingerprintOf(certificate);
    // A null certificate stops here and leaves the observed entry untouched.
    return !fingerprint.isEmpty() && acceptFingerprint(fingerprint, host, port);
}

bool PeerFingerprintCache::acceptFingerprint(
    const QString &fingerprint, const QString &host, int port)
{
    if (fingerprint.isEmpty())
        return false;
    const QString key = keyFor(host, port);

    // Checked before inserting, so the map never exceeds the limit; at the limit, even a known
    // address triggers the clearing.
    if (m_observed.size() >= kMaxObservedFingerprints)
        m_observed.clear();
    m_observed.insert(key, fingerprint);

    const auto it = m_expected.find(key);
    if (it == m_expected.end())
        return true;
    const TimePoint current = m_clock.now();
    it.value().removeIf([current](const auto &pin) { return pin.value() < current; });
    // An emptied set must go, since contains below would refuse every fingerprint.
    if (it.value().isEmpty()) {
        m_expected.erase(it);
        return true;
    }
    // Matching is case-sensitive, so callers pass lower-case hex as fingerprintOf produces.
    return it.value().contains(fingerprint);
}

std::optional<QString> PeerFingerprintCache::observedFor(const QString &ip, int port) const
{
    const auto it = m_observed.constFind(keyFor(ip, port));
    if (it == m_observed.constEnd())
        return std::nullopt;
    return it.value();
}

} // namespace parcelo
