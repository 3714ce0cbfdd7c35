/*
 * Compares fingerprints without case and lowers them into keys.
 */
#include "core/security/fingerprint.h"

namespace parcelo {

bool sameFingerprint(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool presentedFingerprintMatches(const std::optional<QString> &presented, const QString &expected)
{
    // Without the emptiness check, an empty presented text would match an empty expectation.
    return presented && !expected.isEmpty() && sameFingerprint(*presented, expected);
}

QString fingerprintKey(const QString &fingerprint)
{
    return fingerprint.toLower();
}

} // namespace parcelo
