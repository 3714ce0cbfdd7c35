/*
 * Builds peer clients from time-outs, this device's stored identity and a shared fingerprint
 * cache. The TLS settings are made afresh from the identity for each client, while clients given
 * the same cache share its pins.
 */
#include "net/http/createpeerhttpclient.h"

#include "core/security/identity.h"

#include <QSslKey>
#include <QSslSocket>

namespace parcelo {

QSslConfiguration peerTlsConfiguration(const StoredSecurityContext &identity)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // An empty authority list also stops the on-demand loading of the system's roots.
    tls.setCaCertificates({});
    // With no authorities listed, a self-signed peer certificate raises an SSL error here, which
    // ends the handshake unless it is ignored.
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setLocalCertificate(
        QSslCertificate(certificatePem(identity.certificate).toLatin1(), QSsl::Pem));
    // The key is read as RSA; a PEM of another algorithm would yield a null key.
    tls.setPrivateKey(QSslKey(privateKeyPem(identity.privateKey).toLatin1(), QSsl::Rsa, QSsl::Pem));
    return tls;
}

std::unique_ptr<PeerHttpClient> createPeerHttpClient(std::chrono::milliseconds connectTimeout,
    const StoredSecurityContext &identity, std::shared_ptr<PeerFingerprintCache> pinCache,
    std::chrono::seconds idleTimeout, bool autoDecompress,
    std::optional<std::chrono::milliseconds> receiveTimeout,
    std::optional<std::chrono::milliseconds> sendTimeout)
{
    PeerHttpClientOptions options;
    options.connectTimeout = connectTimeout;
    options.sendTimeout = sendTimeout.value_or(connectTimeout);
    // Stays unset when the caller gives none; unlike the send time-out, it has no fallback.
    options.receiveTimeout = receiveTimeout;
    options.idleTimeout = idleTimeout;
    options.autoDecompress = autoDecompress;
    return std::make_unique<PeerHttpClient>(
        options, peerTlsConfiguration(identity), std::move(pinCache));
}

} // namespace parcelo
