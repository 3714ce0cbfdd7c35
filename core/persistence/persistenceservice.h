#pragma once

#include "core/persistence/preferencesstore.h"
#include "core/persistence/storelock.h"
#include "core/records/settingsstate.h"
#include "core/records/storedsecuritycontext.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class LanguageSwitcher;
class SecretStore;

// Schema version of the stored settings that this build writes.
inline constexpr qint64 kSettingsSchemaVersion = 3;
inline constexpr int kDefaultPort = 41284;
// The default port of earlier versions, moved to kDefaultPort by the migration.
inline constexpr int kFormerDefaultPort = 49284;
inline constexpr char kDefaultMulticastGroup[] = "224.0.0.192";
inline constexpr double kDefaultSplitSize = 236.0;
inline constexpr char kFallbackDeviceAlias[] = "My Device";

// What open() needs from outside; every member has a working default.
struct PersistenceOptions
{
    // Folder of preferences.json and of the private-key file. Empty: the user's
    // configuration folder + "/Parcelo".
    QString configDir;
    // Application support folder (received files). Empty: the user's data folder +
    // "/Parcelo". Created when missing.
    QString appSupportDir;
    // Where the private key lives. Empty: a 0600 file beside the preferences.
    std::shared_ptr<SecretStore> secretStore;
    // Applies the stored language at open. Empty: the language step is skipped (start-up
    // wires the translations layer here).
    std::shared_ptr<LanguageSwitcher> languageSwitcher;
    // The computer's name for the default device name. Empty: QSysInfo::machineHostName.
    std::function<QString()> computerName;
    // Makes a new identity. Empty: generateSecurityContext.
    std::function<StoredSecurityContext()> generateIdentity;
    // How long open waits while another process holds the preferences folder. Start-up
    // does not wait (0): there a held folder means that another instance runs.
    std::chrono::milliseconds lockTimeout {30'000};
};

// What a start that finds the preferences folder held reads from it to reach the instance
// that holds it: read without the lock, and nothing is written.
struct HeldStoreContact
{
    // The stored port after its check (the default when absent).
    int port = 0;
    // None while the holder has not stored a whole identity yet (its first start).
    std::optional<StoredSecurityContext> identity;
};

// The device name used when none is stored: the computer's name, or "My Device".
QString defaultDeviceAlias(const QString &computerName);

// The preferences store opened for the life of the process, with the application
// support folder and the outcome of the start-up migration.
class PersistenceService
{
public:
    // Opens the store and brings it up to date, in this order: the folder's lock is taken
    // (a lock file beside the store, held until the service is destroyed), the stored
    // language is applied, the settings are migrated to kSettingsSchemaVersion, the
    // application support folder is made, the device identity is created or repaired, the
    // default device name is stored. So one process at a time owns the folder: nothing of
    // another process's stale copy of the store can overwrite what the owner wrote, and a
    // first start never creates two identities.
    // Throws PreferencesInUseError, before anything was read or written, when another
    // process still holds the folder after options.lockTimeout. Throws PersistenceError
    // (the message names the file) when the store cannot be read or written; a damaged
    // store is never overwritten. Throws IdentityError when a needed identity cannot be
    // generated.
    static QCoro::Task<std::shared_ptr<PersistenceService>> open(PersistenceOptions options);

    // The port and identity stored in the folder of options, read as they are, without
    // the lock and without writing anything. Throws PersistenceError when the store cannot
    // be read.
    static HeldStoreContact readHeldStore(const PersistenceOptions &options);

    // The folder of the store for these options (the default one when none is given);
    // empty when the system names no configuration folder.
    static QString configFolder(const PersistenceOptions &options);

    PreferencesStore &prefs() { return *m_prefs; }
    const PreferencesStore &prefs() const { return *m_prefs; }
    const QString &appSupportDir() const { return m_appSupportDir; }
    // True when this start moved the stored port to kDefaultPort (or set a missing one).
    bool portMigrated() const { return m_portMigrated; }

    // The stored identity. Throws PersistenceError when a part is missing, which a
    // successful open rules out.
    StoredSecurityContext getSecurityContext() const;

    // The stored settings, each after its key's check or as its default (the settings
    // table, core/settings/settingstable.h). Never fails.
    SettingsState settings() const;

private:
    PersistenceService(std::unique_ptr<StoreLock> lock, std::unique_ptr<PreferencesStore> prefs,
        std::shared_ptr<SecretStore> secretStore);

    void migrate();
    void ensureIdentity(const std::function<StoredSecurityContext()> &generateIdentity);

    // Held for the service's life; released after the store is closed.
    std::unique_ptr<StoreLock> m_lock;
    std::unique_ptr<PreferencesStore> m_prefs;
    std::shared_ptr<SecretStore> m_secretStore;
    QString m_appSupportDir;
    bool m_portMigrated = false;
};

// True when port lies in 1..65535.
constexpr bool isValidPort(qint64 port)
{
    return port >= 1 && port <= 65535;
}

} // namespace parcelo
