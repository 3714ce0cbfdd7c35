#pragma once

#include "core/async/clock.h"

#include <QHash>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <optional>

namespace parcelo {

// How long a pinned fingerprint stays binding for one address and port after its last renewal.
inline constexpr std::chrono::seconds kFingerprintPinLifetime {120};
// The observed map is cleared whole once it holds this many addresses, so a scan of many
// addresses cannot grow it without bound.
inline constexpr int kMaxObservedFingerprints = 256;

// Certificate fingerprints seen per peer address and short-lived pins that say which
// fingerprint a peer address must present. One instance is shared by all peer clients and
// is used only on the event loop.
class PeerFingerprintCache
{
public:
    explicit PeerFingerprintCache(const Clock &clock = Clock::system());

    // Pins fingerprint (lower-cased) for ip:port for the next pin lifetime; pins of other
    // fingerprints at the same address stay. Drops every expired pin first.
    void expect(const QString &fingerprint, const QString &ip, int port);

    // The TLS decision for a certificate presented at host:port. Records what was seen, then
    // accepts when no live pin exists for the address or when the certificate matches one.
    // A null certificate is never accepted: without one there is nothing to identify the peer.
    bool acceptCertificate(const QSslCertificate &certificate, const QString &host, int port);
    // The same for a certificate known by its fingerprintOf (never empty).
    bool acceptFingerprint(const QString &fingerprint, const QString &host, int port);

    // The fingerprint of the last certificate recorded for ip:port.
    std::optional<QString> observedFor(const QString &ip, int port) const;

    // SHA-1 of the certificate's DER bytes as 40 lower-case hex digits; empty for a null one.
    static QString fingerprintOf(const QSslCertificate &certificate);
    static QString keyFor(const QString &host, int port);

private:
    using TimePoint = Clock::TimePoint;

    const Clock &m_clock;
    QHash<QString, QString> m_observed;
    QHash<QString, QHash<QString, TimePoint>> m_expected;
};

} // namespace parcelo
