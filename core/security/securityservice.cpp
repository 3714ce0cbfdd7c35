/*
 * Hands the stored identity to the TLS stack: the constructor loads the context, and each accessor
 * call rebuilds the PEM text from it and parses that anew.
 */
#include "core/security/securityservice.h"

#include "core/persistence/persistenceservice.h"
#include "core/security/identity.h"

namespace parcelo {

SecurityService::SecurityService(const PersistenceService &persistence)
    : StateNotifier<StoredSecurityContext>(persistence.getSecurityContext())
{
}

QSslCertificate SecurityService::certificate() const
{
    return QSslCertificate(certificatePem(state().certificate).toLatin1(), QSsl::Pem);
}

QSslKey SecurityService::privateKey() const
{
    return QSslKey(privateKeyPem(state().privateKey).toLatin1(), QSsl::Rsa, QSsl::Pem);
}

} // namespace parcelo
