#pragma once

#include <QString>

namespace parcelo {

// This device's identity. The private key is never shown in the text form.
struct StoredSecurityContext
{
    QString privateKey; // base64 of the PKCS#1 RSAPrivateKey DER, no line breaks
    QString certificate; // base64 of the X.509 certificate DER, no line breaks
    QString certificateHash; // fingerprint: lower-case hex SHA-1 of the certificate DER

    bool operator==(const StoredSecurityContext &) const = default;
};

QString toString(const StoredSecurityContext &context);

} // namespace parcelo
