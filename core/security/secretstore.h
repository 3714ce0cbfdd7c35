#pragma once

#include <QString>
#include <optional>

namespace parcelo {

// Holds one secret text of this application: the device's private key. Kept apart from
// the preferences so that the key never sits in the settings file.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The stored text, or nothing when no item exists. Throws PersistenceError when an
    // item exists but cannot be read.
    virtual std::optional<QString> read() const = 0;
    // Replaces the item. Throws PersistenceError when it cannot be stored.
    virtual void write(const QString &secret) = 0;
};

} // namespace parcelo
