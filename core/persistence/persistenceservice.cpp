/*
 * Opens the preferences folder for one process and serves the settings and identity kept in it.
 * open() takes the lock, loads the store, runs migrate() and ensureIdentity(), stores a device
 * name if there is none, and only then hands out the service. readHeldStore() is the other way in,
 * for a folder that another process holds: it reads the port and identity with no lock and no
 * repair. The identity is split over two stores, certificate and fingerprint in the preferences
 * and the private key in the secret store, so a change of identity has to write both.
 */
#include "core/persistence/persistenceservice.h"

#include "core/log/logger.h"
#include "core/persistence/atomicfile.h"
#include "core/persistence/persistenceerror.h"
#include "core/persistence/preferencekeys.h"
#include "core/security/filesecretstore.h"
#include "core/security/identity.h"
#include "core/settings/languageswitcher.h"
#include "core/settings/localetags.h"
#include "core/settings/settingstable.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

namespace parcelo {

namespace {

using namespace prefkeys;

// Existing folders are recognised by these names. Under another preferences name no file is found,
// the store loads empty and migrate() takes it for a first start.
constexpr char kPreferencesFileName[] = "preferences.json";
constexpr char kPrivateKeyFileName[] = "private-key";
constexpr char kLockFileName[] = "preferences.lock";
constexpr char kAppFolderName[] = "Parcelo";

const Logger &initLog()
{
    static const Logger logger(QStringLiteral("Init"));
    return logger;
}

QString key(const char *name)
{
    return QLatin1String(name);
}

QString standardFolder(QStandardPaths::StandardLocation location)
{
    const QString base = QStandardPaths::writableLocation(location);
    // An empty base stays empty so that callers can report it; joining it would give "/Parcelo" at
    // the root of the file system.
    return base.isEmpty() ? QString() : base + u'/' + QLatin1String(kAppFolderName);
}

QString storeFolder(const PersistenceOptions &options)
{
    return options.configDir.isEmpty() ? standardFolder(QStandardPaths::GenericConfigLocation)
                                       : options.configDir;
}

// Shared by open() and readHeldStore(), so that both look for the private key in the same place
// for the same options.
std::shared_ptr<SecretStore> secretStoreOf(const PersistenceOptions &options, const QString &folder)
{
    if (options.secretStore)
        return options.secretStore;
    return std::make_shared<FileSecretStore>(folder + u'/' + QLatin1String(kPrivateKeyFileName));
}

} // namespace

QString defaultDeviceAlias(const QString &computerName)
{
    // Trimming only decides whether the name is blank: "  " gives the fallback, while " Desk " is
    // returned with its spaces.
    return computerName.trimmed().isEmpty() ? QString::fromLatin1(kFallbackDeviceAlias)
                                            : computerName;
}

PersistenceService::PersistenceService(std::unique_ptr<StoreLock> lock,
    std::unique_ptr<PreferencesStore> prefs, std::shared_ptr<SecretStore> secretStore)
    : m_lock(std::move(lock))
    , m_prefs(std::move(prefs))
    , m_secretStore(std::move(secretStore))
{
}

QString PersistenceService::configFolder(const PersistenceOptions &options)
{
    return storeFolder(options);
}

// The options are taken by value because the coroutine can suspend at the language step and still
// needs them afterwards; a reference could outlive the caller's object.
QCoro::Task<std::shared_ptr<PersistenceService>> PersistenceService::open(
    PersistenceOptions options)
{
    const QString configDir = storeFolder(options);
    if (configDir.isEmpty())
        throw PersistenceError(
            "The preferences store could not be initialised: no configuration folder");
    ensurePrivateFolder(configDir);

    // Taken before anything is read or written, and held as long as the service: another
    // process that starts meanwhile finds the folder taken and writes nothing to it.
    const QString lockPath = configDir + u'/' + QLatin1String(kLockFileName);
    std::unique_ptr<StoreLock> lock;
    try {
        // Two outcomes are kept apart: an exception means that the lock could not be worked with,
        // a null result that another process still holds it after the timeout.
        lock = StoreLock::take(lockPath, options.lockTimeout);
    } catch (const PersistenceError &error) {
        throw PersistenceError(
            std::string("The preferences store could not be initialised: ") + error.what());
    }
    if (!lock) {
        const qint64 holder = StoreLock::holderOf(lockPath);
        // Thrown outside the try block above: PreferencesInUseError is itself a PersistenceError,
        // and the handler there would turn it into a plain one without the process id.
        throw PreferencesInUseError(
            QStringLiteral("The preferences in %1 are in use by another process%2")
                .arg(
                    configDir, holder > 0 ? QStringLiteral(" (process %1)").arg(holder) : QString())
                .toStdString(),
            holder);
    }

    // The constructor loads the file, so it has to run under the lock; a copy loaded earlier could
    // miss what the last holder wrote, and the next setter would write that old copy back.
    auto prefs = std::make_unique<PreferencesStore>(
        configDir + u'/' + QLatin1String(kPreferencesFileName));
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    std::shared_ptr<PersistenceService> service(new PersistenceService(
        std::move(lock), std::move(prefs), secretStoreOf(options, configDir)));

    if (const auto &languages = options.languageSwitcher) {
        // A locale that is missing or is not a text reads as none and follows the device language.
        if (const auto tag = service->m_prefs->getString(key(kLocale)))
            co_await languages->useLanguageTag(*tag);
        else
            co_await languages->followDeviceLanguage();
    }

    service->migrate();

    QString appSupportDir = options.appSupportDir;
    if (appSupportDir.isEmpty())
        appSupportDir = standardFolder(QStandardPaths::GenericDataLocation);
    if (appSupportDir.isEmpty())
        throw PersistenceError("The application support directory cannot be determined");
    ensurePrivateFolder(appSupportDir);
    service->m_appSupportDir = appSupportDir;

    service->ensureIdentity(
        options.generateIdentity ? options.generateIdentity : &generateSecurityContext);

    // Only a missing name is filled in, so a later change of the computer's name does not alter
    // the stored one.
    if (!service->m_prefs->getString(key(kAlias))) {
        const QString computerName
            = options.computerName ? options.computerName() : QSysInfo::machineHostName();
        service->m_prefs->setString(key(kAlias), defaultDeviceAlias(computerName));
    }
    co_return service;
}

// Builds its own short-lived store instead of a service, so neither migrate() nor ensureIdentity()
// runs: the port may still be the former default, and the identity parts are not checked against
// each other.
HeldStoreContact PersistenceService::readHeldStore(const PersistenceOptions &options)
{
    const QString configDir = storeFolder(options);
    if (configDir.isEmpty())
        throw PersistenceError("No configuration folder");
    // Loading writes nothing; the holder replaces the file whole on every write, so this
    // reads one complete version of it.
    const PreferencesStore prefs(configDir + u'/' + QLatin1String(kPreferencesFileName));
    HeldStoreContact contact;
    contact.port = readSettings(prefs).port;
    const auto certificate = prefs.getString(key(kCert));
    const auto fingerprint = prefs.getString(key(kFingerprint));
    const auto privateKey = secretStoreOf(options, configDir)->read();
    // All three parts or none: a certificate and fingerprint without the key leave identity empty.
    if (certificate && fingerprint && privateKey)
        contact.identity = StoredSecurityContext {*privateKey, *certificate, *fingerprint};
    return contact;
}

// Brings older settings up to kSettingsSchemaVersion. Version 1 loses its colour, welcome state
// and window keys and then gets the port step; version 2 gets the welcome flag if missing and the
// port step; version 3 gets only the flag. In the paths that write a version it is written last,
// so a start cut short repeats its steps, which give the same stored values again.
void PersistenceService::migrate()
{
    PreferencesStore &p = *m_prefs;
    const auto version = p.getInt(key(kVersion));
    if (!version) {
        // First start: the port is left alone, so a missing one simply reads as the default.
        p.setInt(key(kPrimaryColor), kDefaultPrimaryColor.argb);
        p.setBool(key(kWelcomeCompleted), false);
        p.setInt(key(kVersion), kSettingsSchemaVersion);
        return;
    }
    if (*version >= 2) {
        // These users already went through the welcome screen of their version.
        if (!p.contains(key(kWelcomeCompleted)))
            p.setBool(key(kWelcomeCompleted), true);
    } else {
        p.setInt(key(kPrimaryColor), kDefaultPrimaryColor.argb);
        p.setBool(key(kWelcomeCompleted), false);
        for (const char *legacy : {kWindowPosX, kWindowPosY, kWindowWidth, kWindowHeight})
            p.remove(key(legacy));
    }
    // A store with a higher version, say 4, also returns here and its number is not lowered.
    if (*version >= kSettingsSchemaVersion)
        return;
    const auto port = p.getInt(key(kPort));
    // Only a missing port or the former default moves: 49284 becomes 41284, while a port the user
    // chose, say 50000, stays.
    if (!port || *port == kFormerDefaultPort) {
        p.setInt(key(kPort), kDefaultPort);
        m_portMigrated = true;
    }
    p.setInt(key(kVersion), kSettingsSchemaVersion);
}

// Leaves a whole, consistent identity in the two stores, or throws. An identity that passes the
// checks is kept untouched, since a new one changes the fingerprint.
void PersistenceService::ensureIdentity(
    const std::function<StoredSecurityContext()> &generateIdentity)
{
    PreferencesStore &p = *m_prefs;
    if (const auto legacyKey = p.getString(key(kLegacyKey))) {
        try {
            // Written to the secret store before it is removed from the preferences, so a crash
            // between the two lines leaves the key in both places and not in neither.
            m_secretStore->write(*legacyKey);
            p.remove(key(kLegacyKey));
        } catch (const PersistenceError &error) {
            // Kept where it is; the next start tries again.
            initLog().warning(
                QStringLiteral("Moving the private key out of the preferences failed"),
                QString::fromUtf8(error.what()));
        }
    }

    const auto certificate = p.getString(key(kCert));
    const auto fingerprint = p.getString(key(kFingerprint));
    const auto privateKey = m_secretStore->read();
    // The first two cases differ only in the log: nothing stored is a normal first start, a
    // partial set is a loss worth a warning. Both go on to create an identity.
    if (!certificate && !fingerprint && !privateKey) {
        initLog().info(QStringLiteral("Creating the device identity"));
    } else if (!certificate || !fingerprint || !privateKey) {
        initLog().warning(QStringLiteral("A part of the device identity is missing; a new identity "
                                         "replaces it and the fingerprint changes"));
    } else if (const auto problem = identityProblem({*privateKey, *certificate, *fingerprint})) {
        initLog().warning(QStringLiteral("The stored device identity is inconsistent (%1); a new "
                                         "identity replaces it and the fingerprint changes")
                              .arg(*problem));
    } else {
        return;
    }

    // All three parts are replaced together: the key first, so that a crash in between
    // leaves a key that does not match the stored certificate, which the next open repairs.
    const StoredSecurityContext identity = generateIdentity();
    m_secretStore->write(identity.privateKey);
    p.setString(key(kCert), identity.certificate);
    p.setString(key(kFingerprint), identity.certificateHash);
}

// Reads both stores on each call and keeps no copy of the private key in the service. The braces
// fill the members in order: key, certificate, then the certificate hash, which is stored under
// kFingerprint.
StoredSecurityContext PersistenceService::getSecurityContext() const
{
    const auto certificate = m_prefs->getString(key(kCert));
    const auto fingerprint = m_prefs->getString(key(kFingerprint));
    const auto privateKey = m_secretStore->read();
    if (!certificate || !fingerprint || !privateKey)
        throw PersistenceError("The device identity is incomplete");
    return {*privateKey, *certificate, *fingerprint};
}

SettingsState PersistenceService::settings() const
{
    return readSettings(*m_prefs);
}

} // namespace parcelo
