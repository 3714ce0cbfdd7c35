#pragma once

#include "core/records/storedsecuritycontext.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace parcelo {

// Key or certificate generation failed inside the crypto library.
class IdentityError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The certificate's common name: the product name, the same in every language.
inline constexpr char kIdentityCommonName[] = "Parcelo";
// Validity of the self-signed certificate from the moment of creation.
inline constexpr int kCertificateValidityDays = 15330;
inline constexpr int kRsaKeyBits = 2048;

// A new RSA 2048 key pair (exponent 65537) and a self-signed X.509 v3 certificate
// (serial 1, SHA-256 with RSA, subject CN=Parcelo with empty O, OU, L, ST and C) with
// its fingerprint. Slow (key generation); called only when the identity is missing.
// Throws IdentityError.
StoredSecurityContext generateSecurityContext();

// The base64 body of a PEM text: armour lines, line breaks and empty lines removed.
QString pemBody(const QString &pem);

// Lower-case hex SHA-1 of the certificate DER that the PEM carries.
QString certificateFingerprint(const QString &certificatePem);

// PEM rebuilt from the stored base64 bodies, in the layouts the TLS stack reads.
QString certificatePem(const QString &certificateBody);
QString privateKeyPem(const QString &privateKeyBody);

// Why the stored parts do not form one identity (the key does not belong to the
// certificate, the fingerprint is not the certificate's SHA-1, a part does not decode),
// or nothing when they do.
std::optional<QString> identityProblem(const StoredSecurityContext &context);

} // namespace parcelo
