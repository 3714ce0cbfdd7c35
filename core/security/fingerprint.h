#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace parcelo {

// Certificate fingerprints are SHA-1 digests in hex. This device writes them in lower case,
// but peers and people may send either case, so wherever two fingerprints are to name the
// same certificate they are compared here, without case. (Where the protocol asks for an
// exact match, the "Self-discovered" checks, plain == is used on purpose.)
bool sameFingerprint(QStringView a, QStringView b);

// The certificate a peer presented (none when it showed none) is the expected one. An empty
// expectation matches nothing.
bool presentedFingerprintMatches(const std::optional<QString> &presented, const QString &expected);

// The form fingerprints take as keys of sets and maps: lower case.
QString fingerprintKey(const QString &fingerprint);

} // namespace parcelo
