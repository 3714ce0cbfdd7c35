#include "net/http/peeranswerrules.h"

#include "core/json/jsondecodeerror.h"
#include "core/json/jsonparse.h"

namespace parcelo {

using namespace Qt::StringLiterals;

bool peerCertificateAllowed(PeerFingerprintCache &pins, const QSslCertificate &certificate,
    const QString &host, int port, const std::optional<QString> &expectedFingerprint,
    QString *reason)
{
    const QString fingerprint = PeerFingerprintCache::fingerprintOf(certificate);
    const QString address = host + u':' + QString::number(port);
    if (fingerprint.isEmpty()) {
        *reason = u"No certificate presented by "_s + address;
        return false;
    }
    // The cache records what this address showed even when the certificate is then refused.
    const bool pinned = pins.acceptCertificate(certificate, host, port);
    if (expectedFingerprint && fingerprint != *expectedFingerprint) {
        *reason = u"Certificate of "_s + address + u" has fingerprint "_s + fingerprint
            + u", expected "_s + *expectedFingerprint;
        return false;
    }
    if (!pinned) {
        *reason = u"Certificate of "_s + address + u" with fingerprint "_s + fingerprint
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
