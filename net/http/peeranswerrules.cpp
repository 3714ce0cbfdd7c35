#include "net/http/peeranswerrules.h"

#include "core/json/jsondecodeerror.h"
#include "core/json/jsonparse.h"

namespace parcelo {

using namespace Qt::StringLiterals;

bool peerCertificateAllowed(PeerFingerprintCache &pins, const QSslCertificate &certificate,
    const QString &host, int port, const std::optional<QString> &expectedFingerprint,
    QString *reason)
{
    return peerFingerprintAllowed(pins, PeerFingerprintCache::fingerprintOf(certificate), host,
        port, expectedFingerprint, reason);
}

bool peerFingerprintAllowed(PeerFingerprintCache &pins, const QString &fingerprint,
    const QString &host, int port, const std::optional<QString> &expectedFingerprint,
    QString *reason)
{
    // Named before use: a builder expression would keep a reference to a temporary.
    const auto address = [&] { return QString(host + u':' + QString::number(port)); };
    if (fingerprint.isEmpty()) {
        const QString where = address();
        *reason = u"No certificate presented by "_s + where;
        return false;
    }
    // The cache records what this address showed even when the certificate is then refused.
    const bool pinned = pins.acceptFingerprint(fingerprint, host, port);
    if (expectedFingerprint && fingerprint != *expectedFingerprint) {
        const QString where = address();
        *reason = u"Certificate of "_s + where + u" has fingerprint "_s + fingerprint
            + u", expected "_s + *expectedFingerprint;
        return false;
    }
    if (!pinned) {
        const QString where = address();
        *reason = u"Certificate of "_s + where + u" with fingerprint "_s + fingerprint
            + u" does not match the pinned fingerprint"_s;
        return false;
    }
    return true;
}

nlohmann::ordered_json decodePeerAnswer(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    // Peer answers are outside input: parse with the shared depth and UTF-8 limits, and
    // keep a body that is not acceptable JSON as its text.
    try {
        return parseJson(bytes, u"answer"_s);
    } catch (const JsonDecodeError &) {
        return QString::fromUtf8(bytes).toStdString();
    }
}

} // namespace parcelo
