#pragma once

#include "net/http/peerfingerprintcache.h"

#include <QByteArray>
#include <QSslCertificate>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace parcelo {

// The decision on the certificate a peer connection presented, shared by every peer client:
// the pin cache records it and may refuse it, and a request that names the fingerprint of
// its peer (lower case) refuses any other. On refusal, reason says why.
bool peerCertificateAllowed(PeerFingerprintCache &pins, const QSslCertificate &certificate,
    const QString &host, int port, const std::optional<QString> &expectedFingerprint,
    QString *reason);
// The same decision for a certificate known by its fingerprint (a kept-alive connection's,
// taken when it was made): the certificate of a connection does not change.
bool peerFingerprintAllowed(PeerFingerprintCache &pins, const QString &fingerprint,
    const QString &host, int port, const std::optional<QString> &expectedFingerprint,
    QString *reason);

// A peer's answer body decoded from JSON with the shared depth and UTF-8 limits; a body that
// is not acceptable JSON is kept as a JSON string of its text; null when empty.
nlohmann::ordered_json decodePeerAnswer(const QByteArray &bytes);

} // namespace parcelo
