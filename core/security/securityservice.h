#pragma once

#include "core/records/storedsecuritycontext.h"
#include "core/state/statenotifier.h"

#include <QSslCertificate>
#include <QSslKey>

namespace parcelo {

class PersistenceService;

// This device's identity for the life of the process, read once from the preferences.
class SecurityService : public StateNotifier<StoredSecurityContext>
{
public:
    // Throws PersistenceError when a stored part is missing.
    explicit SecurityService(const PersistenceService &persistence);

    // The identity in the forms the TLS stack takes, rebuilt from the stored bodies.
    QSslCertificate certificate() const;
    QSslKey privateKey() const;
};

} // namespace parcelo
