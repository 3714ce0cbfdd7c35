/*
 * Loads test certificates and identities by base name: the certificate is read from the name plus
 * .crt and the key from the name plus .key. An identity's fingerprint is computed from the same
 * certificate text it stores, so the two always match.
 */
#pragma once

// Certificates and identities for client tests (tests/data/clientcerts): two peer
// certificates and the identity of "this device".

#include "core/records/storedsecuritycontext.h"
#include "core/security/identity.h"
#include "fakehttpspeer.h"

#include <QSslCertificate>
#include <QString>

namespace parcelo::test {

inline QSslCertificate fixtureCertificate(const QString &name)
{
    return QSslCertificate(readFixture(name + QStringLiteral(".crt")));
}

inline QString fixtureFingerprint(const QString &name)
{
    return certificateFingerprint(QString::fromLatin1(readFixture(name + QStringLiteral(".crt"))));
}

inline StoredSecurityContext fixtureIdentity(const QString &name = QStringLiteral("own"))
{
    const QString certificate = QString::fromLatin1(readFixture(name + QStringLiteral(".crt")));
    const QString key = QString::fromLatin1(readFixture(name + QStringLiteral(".key")));
    // The order is key, certificate, fingerprint; swapped strings might still compile.
    return StoredSecurityContext {
        pemBody(key), pemBody(certificate), certificateFingerprint(certificate)};
}

} // namespace parcelo::test
