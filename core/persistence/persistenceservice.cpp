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
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace parcelo {

namespace {

using namespace prefkeys;
using namespace std::chrono_literals;

constexpr char kPreferencesFileName[] = "preferences.json";
constexpr char kPrivateKeyFileName[] = "private-key";
constexpr char kOpenLockFileName[] = "preferences.lock";
constexpr char kAppFolderName[] = "Parcelo";
// How long an open waits for another process that is opening the same store (which may
// be generating a key pair) before start-up gives up.
constexpr auto kOpenLockTimeout = 30s;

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
    return base.isEmpty() ? QString() : base + u'/' + QLatin1String(kAppFolderName);
}

// The system's reason why a file cannot be made and written in folder (errno), 0 when it
// can. QLockFile keeps only a coarse kind of its failure, so the same steps are retried on
// a probe file of our own to learn the reason (permission denied, read-only, no space...).
int probeFolderWrite(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(
        folder + QStringLiteral("/.preferences.probe.") + QString::number(::getpid()));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    // About as much as a lock file holds (process id, host and program name).
    const char bytes[128] = {};
    int error = ::write(fd, bytes, sizeof bytes) == ssize_t(sizeof bytes) ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(probe.constData());
    return error;
}

// Why the store's lock could not be taken, for the start-up error.
QString lockFailure(const QLockFile &lock)
{
    const QString file = lock.fileName();
    if (lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString program;
        QString holder;
        if (lock.getLockInfo(&pid, &host, &program))
            holder = QStringLiteral(" (process %1, %2)").arg(pid).arg(program);
        return QStringLiteral("%1 stays locked by another process%2").arg(file, holder);
    }
    const int error = probeFolderWrite(QFileInfo(file).absolutePath());
    if (error != 0) {
        return QStringLiteral("cannot create the lock file %1: %2")
            .arg(file, QString::fromLocal8Bit(std::strerror(error)));
    }
    return QStringLiteral("cannot create the lock file %1 (%2)")
        .arg(file,
            lock.error() == QLockFile::PermissionError ? QStringLiteral("permission denied")
                                                       : QStringLiteral("unknown error"));
}

} // namespace

QString defaultDeviceAlias(const QString &computerName)
{
    return computerName.trimmed().isEmpty() ? QString::fromLatin1(kFallbackDeviceAlias)
                                            : computerName;
}

PersistenceService::PersistenceService(
    std::unique_ptr<PreferencesStore> prefs, std::shared_ptr<SecretStore> secretStore)
    : m_prefs(std::move(prefs))
    , m_secretStore(std::move(secretStore))
{
}

QCoro::Task<std::shared_ptr<PersistenceService>> PersistenceService::open(
    PersistenceOptions options)
{
    QString configDir = options.configDir;
    if (configDir.isEmpty())
        configDir = standardFolder(QStandardPaths::GenericConfigLocation);
    if (configDir.isEmpty())
        throw PersistenceError(
            "The preferences store could not be initialised: no configuration folder");
    ensurePrivateFolder(configDir);

    // Held for the whole open: a second process that starts at the same moment waits,
    // then reads what the first one stored (its identity included) instead of making its own.
    QLockFile lock(configDir + u'/' + QLatin1String(kOpenLockFileName));
    if (!lock.tryLock(kOpenLockTimeout)) {
        throw PersistenceError(QString(
            QStringLiteral("The preferences store could not be initialised: ") + lockFailure(lock))
                                   .toStdString());
    }

    auto prefs = std::make_unique<PreferencesStore>(
        configDir + u'/' + QLatin1String(kPreferencesFileName));
    std::shared_ptr<SecretStore> secretStore = options.secretStore;
    if (!secretStore) {
        secretStore = std::make_shared<FileSecretStore>(
            configDir + u'/' + QLatin1String(kPrivateKeyFileName));
    }
    std::shared_ptr<PersistenceService> service(
        new PersistenceService(std::move(prefs), std::move(secretStore)));

    if (const auto &languages = options.languageSwitcher) {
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

    if (!service->m_prefs->getString(key(kAlias))) {
        const QString computerName
            = options.computerName ? options.computerName() : QSysInfo::machineHostName();
        service->m_prefs->setString(key(kAlias), defaultDeviceAlias(computerName));
    }
    co_return service;
}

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
    if (*version >= kSettingsSchemaVersion)
        return;
    const auto port = p.getInt(key(kPort));
    if (!port || *port == kFormerDefaultPort) {
        p.setInt(key(kPort), kDefaultPort);
        m_portMigrated = true;
    }
    p.setInt(key(kVersion), kSettingsSchemaVersion);
}

void PersistenceService::ensureIdentity(
    const std::function<StoredSecurityContext()> &generateIdentity)
{
    PreferencesStore &p = *m_prefs;
    if (const auto legacyKey = p.getString(key(kLegacyKey))) {
        try {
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
