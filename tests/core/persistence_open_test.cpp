/*
 * Tests how a preferences folder is opened, from first start to a folder that is damaged, held or
 * read-only. A test usually seeds the preferences file and the key file, opens the service through
 * openOrThrow, then compares the files on disk and the settings with what it expects. The fixture
 * replaces computer name, identity generator and language switcher, so a test can steer and count
 * their use. A service holds its folder while it lives, so one must be gone before the next open
 * of that folder. Tests that need a second process start this executable again, filtered to a
 * child test that finds its folder in an environment variable.
 */
#include "core/persistence/persistenceerror.h"
#include "core/persistence/persistenceservice.h"
#include "core/persistence/preferencekeys.h"
#include "core/security/filesecretstore.h"
#include "core/security/identity.h"
#include "core/security/securityservice.h"
#include "core/settings/languageswitcher.h"
#include "testutil.h"
#include "tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

using namespace parcelo;
using Json = nlohmann::ordered_json;

namespace {

// Key generation is slow: the tests hand out two real identities in turn.
const StoredSecurityContext &identity(int n)
{
    // Both identities are made on the first call, whichever is asked for, and live until the
    // program ends, so the returned references stay valid.
    static const StoredSecurityContext a = generateSecurityContext();
    static const StoredSecurityContext b = generateSecurityContext();
    // Odd numbers give a and even ones b, so identity(1) and identity(3) are the same object while
    // identity(2) differs from both.
    return n % 2 ? a : b;
}

QByteArray readFile(const QString &path)
{
    // A missing file and an empty one both read as empty bytes. Where the difference matters, the
    // caller has to check for it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Makes the parent folders, so a test can seed preferences before a service has ever opened
    // the folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed assertion only leaves this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class FakeLanguages : public LanguageSwitcher
{
public:
    // The requests in the order they came, kept until a test clears them.
    QStringList calls;
    QCoro::Task<> useLanguageTag(QString tag) override
    {
        calls << "use " + tag;
        co_return;
    }
    QCoro::Task<> followDeviceLanguage() override
    {
        calls << QStringLiteral("follow device");
        co_return;
    }
};

// The blocking wait of the coroutine library never returns when the task throws, so the
// error is carried out of the coroutine and thrown again here.
QCoro::Task<std::pair<std::shared_ptr<PersistenceService>, std::exception_ptr>> openCatching(
    PersistenceOptions options)
{
    try {
        // A null exception pointer marks success, and openOrThrow relies on that to tell the two
        // results apart.
        co_return {co_await PersistenceService::open(std::move(options)), nullptr};
    } catch (...) {
        co_return {nullptr, std::current_exception()};
    }
}

std::shared_ptr<PersistenceService> openOrThrow(PersistenceOptions options)
{
    auto [service, error] = test::runTask(openCatching(std::move(options)));
    // Rethrowing outside the coroutine keeps the original exception type, so tests can catch
    // PreferencesInUseError apart from other errors.
    if (error)
        std::rethrow_exception(error);
    return service;
}

// GoogleTest builds a new fixture for each test, so the folder, the identity counter and the
// recorded language calls start fresh. Within one test they carry over from one open to the next,
// which the tests with a case table must allow for.
class PersistenceOpen : public ::testing::Test
{
protected:
    // Only the temporary folder above it exists at first. An open or a seeding helper creates this
    // one.
    QString configDir() const { return m_dir.path() + "/config/Parcelo"; }
    QString prefsPath() const { return configDir() + "/preferences.json"; }
    QString secretPath() const { return configDir() + "/private-key"; }

    void writePrefs(const Json &json)
    {
        writeFile(prefsPath(), QByteArray::fromStdString(json.dump()));
    }
    // Parsing throws on empty text, so the preferences file must exist by the time this is called.
    Json storedPrefs() const { return Json::parse(readFile(prefsPath()).toStdString()); }

    PersistenceOptions options()
    {
        PersistenceOptions o;
        o.configDir = configDir();
        o.appSupportDir = m_dir.path() + "/data/Parcelo";
        // Reads the fixture member when it is called, so a test can change the computer name
        // between two opens. The captured pointer ties these options to the life of the fixture.
        o.computerName = [this] { return computerName; };
        // Counts before it picks: the first call returns identity(1) and leaves the counter at 1.
        // A counter still at 0 shows that no identity was made.
        o.generateIdentity = [this] { return identity(++generated); };
        o.languageSwitcher = languages;
        return o;
    }
    // A caller that drops the result ends the service with that statement, which frees the folder
    // for another open.
    std::shared_ptr<PersistenceService> open() { return openOrThrow(options()); }

    QString computerName = QStringLiteral("test-host");
    int generated = 0;
    std::shared_ptr<FakeLanguages> languages = std::make_shared<FakeLanguages>();

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PersistenceOpen, FirstStartWithAnEmptyStore)
{
    const auto service = open();

    EXPECT_EQ(generated, 1);
    const Json prefs = storedPrefs();
    // The colour is stored as one number of alpha, red, green and blue bytes: 0xFF, 0x2E, 0x9A,
    // 0xA5. As 4281244325 it is above the signed 32-bit range.
    EXPECT_EQ(prefs["primary_color"], 0xFF2E9AA5);
    EXPECT_EQ(prefs["welcome_completed"], false);
    EXPECT_EQ(prefs["version"], 3);
    EXPECT_EQ(prefs["alias"], "test-host");
    // The default port is not written to a new store. The 41284 below comes from the getter, and
    // this does not count as a migrated port.
    EXPECT_FALSE(prefs.contains("port"));
    EXPECT_FALSE(service->portMigrated());
    EXPECT_EQ(service->settings().port, 41284);

    // The identity: certificate and fingerprint in the preferences, the key apart.
    EXPECT_EQ(service->getSecurityContext(), identity(1));
    EXPECT_EQ(prefs["fingerprint"], identity(1).certificateHash.toStdString());
    EXPECT_FALSE(prefs.contains("key"));
    // Searches the raw bytes, so the key would be found under another name too.
    EXPECT_FALSE(readFile(prefsPath()).contains(identity(1).privateKey.toLatin1()));
    EXPECT_EQ(FileSecretStore(secretPath()).read(), identity(1).privateKey);
    // Qt keeps permissions as hexadecimal digits, one for each class: 0x0070 is the group and
    // 0x0007 the others. The mask is therefore hexadecimal, not the octal 077 of chmod.
    for (const QString &path : {prefsPath(), secretPath()})
        EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0)
            << path.toStdString(); // no group/other bits

    // Loads the stored text into real certificate and key objects, which shows that it can be
    // parsed and not merely that it was copied correctly.
    const SecurityService security(*service);
    EXPECT_EQ(security.state(), identity(1));
    EXPECT_FALSE(security.certificate().isNull());
    EXPECT_FALSE(security.privateKey().isNull());

    EXPECT_TRUE(QFileInfo(service->appSupportDir()).isDir());
    EXPECT_EQ(languages->calls, QStringList {"follow device"});
}

TEST_F(PersistenceOpen, SecondStartKeepsEverything)
{
    // The unnamed service ends with this statement. If it were kept in a variable, the open below
    // would meet a folder that is still held.
    open();
    const QByteArray before = readFile(prefsPath());
    // The computer name only fills in a missing alias. The stored one, test-host, must win over
    // the new name.
    computerName = QStringLiteral("renamed-host");
    const auto service = open();
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(readFile(prefsPath()), before);
    EXPECT_EQ(service->settings().deviceName, "test-host");
}

// Each case seeds a store, opens it once and checks the result. The table separates a missing
// version from version 0: without a version the window keys and port 49284 stay, while versions
// below 2 lose the window keys and have colour and welcome reset. Up to version 2, a stored
// version also moves port 49284, or a missing port, to 41284. From version 3 on, 49284 counts as
// chosen and stays.
TEST_F(PersistenceOpen, MigrationToVersionThree)
{
    // Added to each case, so that both the removal and the keeping of these keys can be seen.
    const Json windowKeys = {{"window_pos_x", 1.0}, {"window_pos_y", 2.0}, {"window_width", 800.0},
        {"window_height", 600.0}};
    const char *windowKeyNames[]
        = {"window_pos_x", "window_pos_y", "window_width", "window_height"};
    struct Case
    {
        const char *name;
        Json stored;
        Json expected; // keys that must hold these values afterwards
        // A braced list of names becomes a JSON array. Empty braces give a null value, over which
        // the loop below runs zero times.
        Json expectedAbsent; // keys that must be gone
        bool windowKeysRemoved;
        // Expected to be true only where the open itself put 41284 in place, not where a stored
        // port was kept.
        bool portMigrated;
    };
    const Case cases[] = {
        {"no version: colour and welcome set, port untouched", Json {{"port", 49284}},
            {{"primary_color", 0xFF2E9AA5}, {"welcome_completed", false}, {"version", 3},
                {"port", 49284}},
            {}, false, false},
        {"version 0 with the former default port",
            Json {
                {"version", 0}, {"port", 49284}, {"welcome_completed", true}, {"primary_color", 5}},
            {{"primary_color", 0xFF2E9AA5}, {"welcome_completed", false}, {"version", 3},
                {"port", 41284}},
            {}, true, true},
        {"negative version without a port", Json {{"version", -4}},
            {{"primary_color", 0xFF2E9AA5}, {"welcome_completed", false}, {"version", 3},
                {"port", 41284}},
            {}, true, true},
        {"version 1 with a chosen port", Json {{"version", 1}, {"port", 50000}},
            {{"primary_color", 0xFF2E9AA5}, {"welcome_completed", false}, {"version", 3},
                {"port", 50000}},
            {}, true, false},
        {"version 2 with the former default port",
            Json {{"version", 2}, {"port", 49284}, {"primary_color", 0xFF112233}},
            {{"primary_color", 0xFF112233}, {"welcome_completed", true}, {"version", 3},
                {"port", 41284}},
            {}, false, true},
        {"version 2 keeps a chosen port and a shown welcome",
            Json {{"version", 2}, {"port", 50000}, {"welcome_completed", false}},
            {{"welcome_completed", false}, {"version", 3}, {"port", 50000}}, {"primary_color"},
            false, false},
        {"version 3 keeps the former default port", Json {{"version", 3}, {"port", 49284}},
            {{"welcome_completed", true}, {"version", 3}, {"port", 49284}}, {"primary_color"},
            false, false},
        {"a later version is left as it is", Json {{"version", 7}},
            {{"welcome_completed", true}, {"version", 7}}, {"port", "primary_color"}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(prefsPath());
        Json stored = c.stored;
        stored.update(windowKeys);
        writePrefs(stored);

        // Declared inside the loop so that it ends with the iteration and frees the folder for the
        // next case.
        const auto service = open();
        const Json prefs = storedPrefs();
        // Looking up with a null default turns a missing key into a mismatch that names the key.
        // The plain index operator on a const object must not be used for a key that is absent.
        for (const auto &[key, value] : c.expected.items())
            EXPECT_EQ(prefs.value(key, Json()), value) << key;
        for (const auto &key : c.expectedAbsent)
            EXPECT_FALSE(prefs.contains(key)) << key;
        for (const char *key : windowKeyNames)
            EXPECT_EQ(prefs.contains(key), !c.windowKeysRemoved) << key;
        EXPECT_EQ(service->portMigrated(), c.portMigrated);
    }
}

// An identity is valid only when key, certificate and fingerprint belong together. With one part
// missing or foreign, the open must not repair that part alone but take a complete new identity.
TEST_F(PersistenceOpen, MissingOrInconsistentIdentityIsReplacedWhole)
{
    const StoredSecurityContext &a = identity(1);
    const StoredSecurityContext &b = identity(2);
    struct Case
    {
        const char *name;
        // A part without a value is not written at all, which makes it missing rather than empty.
        std::optional<QString> key, cert, fingerprint;
    };
    const Case cases[] = {
        {"only the fingerprint missing", a.privateKey, a.certificate, std::nullopt},
        {"only the certificate missing", a.privateKey, std::nullopt, a.certificateHash},
        {"only the private key missing", std::nullopt, a.certificate, a.certificateHash},
        {"key of another identity", b.privateKey, a.certificate, a.certificateHash},
        {"fingerprint that is not the certificate's", a.privateKey, a.certificate,
            b.certificateHash},
        {"certificate that does not decode", a.privateKey, QStringLiteral("bm30KOOlM2WwiR=="),
            a.certificateHash},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The identity is spread over two files, and the case before left a complete one in them,
        // so both have to go.
        QFile::remove(prefsPath());
        QFile::remove(secretPath());
        // Version 3 keeps the migration out of the way, so only the identity needs work.
        Json prefs = {{"version", 3}, {"welcome_completed", true}, {"alias", "Desk"}};
        if (c.cert)
            prefs["cert"] = c.cert->toStdString();
        if (c.fingerprint)
            prefs["fingerprint"] = c.fingerprint->toStdString();
        writePrefs(prefs);
        if (c.key)
            FileSecretStore(secretPath()).write(*c.key);

        // The fake generator hands out b after a; start it so that the next is b.
        generated = 1;
        const auto service = open();
        // One step from 1 to 2 shows that the generator was asked exactly once.
        EXPECT_EQ(generated, 2);
        const StoredSecurityContext now = service->getSecurityContext();
        // The seeded certificates and fingerprints come from a, apart from the one foreign
        // fingerprint, so a part kept by mistake would make this comparison fail.
        EXPECT_EQ(now, b);
        EXPECT_EQ(identityProblem(now), std::nullopt);
    }
}

TEST_F(PersistenceOpen, LegacyPrivateKeyMovesToTheSecretStore)
{
    const StoredSecurityContext &a = identity(1);
    // The private key stands in the preferences and no key file exists yet, so the secret store
    // alone would look like a missing key.
    writePrefs({{"version", 3}, {"key", a.privateKey.toStdString()},
        {"cert", a.certificate.toStdString()}, {"fingerprint", a.certificateHash.toStdString()}});

    const auto service = open();
    // The old key must be taken over before the identity is judged. Otherwise a new one would be
    // generated and the device would change its fingerprint.
    EXPECT_EQ(generated, 0);
    EXPECT_FALSE(storedPrefs().contains("key"));
    EXPECT_EQ(FileSecretStore(secretPath()).read(), a.privateKey);
    EXPECT_EQ(service->getSecurityContext(), a);
}

TEST_F(PersistenceOpen, DefaultDeviceName)
{
    computerName = QString();
    // The service lives to the end of this statement, long enough for its settings to be read.
    EXPECT_EQ(open()->settings().deviceName, "My Device");
    EXPECT_EQ(storedPrefs()["alias"], "My Device");
    // A name of spaces only counts as no name.
    EXPECT_EQ(defaultDeviceAlias(QStringLiteral("  ")), "My Device");
    EXPECT_EQ(defaultDeviceAlias(QStringLiteral("studio")), "studio");
}

TEST_F(PersistenceOpen, StoredLanguageIsAppliedFirst)
{
    // The stored text goes to the language service as it is, even one that names no
    // interface language; the settings getter reads only exact tags.
    const struct
    {
        const char *stored;
        const char *call;
        // Empty when the stored text is not an exact tag: zh-hans differs from zh-Hans only in
        // case, yet reads as no locale.
        std::optional<QString> locale;
    } cases[] = {
        {"zh-Hans", "use zh-Hans", QStringLiteral("zh-Hans")},
        {"de", "use de", QStringLiteral("de")},
        {"zh-hans", "use zh-hans", std::nullopt},
        {"xx", "use xx", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        writePrefs({{"version", 3}, {"locale", c.stored}});
        // The recorder is shared by the cases, so calls of the case before would spoil the
        // comparison.
        languages->calls.clear();
        const auto service = open();
        // Comparing the whole list also shows that the device language was not followed as well.
        EXPECT_EQ(languages->calls, QStringList {QString::fromLatin1(c.call)});
        EXPECT_EQ(service->settings().locale, c.locale);
    }
}

TEST_F(PersistenceOpen, DamagedStoreStopsStartUpAndIsLeftAlone)
{
    const struct
    {
        const char *fixture; // under tests/data/prefs, or empty for a folder in the file's place
    } cases[] = {{"truncated.json"}, {"not-an-object.json"}, {"invalid-utf8.json"}, {""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        QFile::remove(prefsPath());
        // The path may hold a folder from a case before, which QFile::remove does not delete.
        QDir(prefsPath()).removeRecursively();
        QByteArray before;
        if (*c.fixture) {
            before
                = readFile(QStringLiteral(PARCELO_TEST_DATA "/prefs/") + QLatin1String(c.fixture));
            // Catches a fixture that could not be read. It would otherwise be written out as an
            // empty file, and the store accepts that as empty instead of damaged.
            ASSERT_FALSE(before.isEmpty());
            writeFile(prefsPath(), before);
        } else {
            ASSERT_TRUE(QDir().mkpath(prefsPath()));
        }

        try {
            open();
            ADD_FAILURE() << "the open succeeded";
        } catch (const PersistenceError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(prefsPath())) << error.what();
        }
        if (*c.fixture) {
            EXPECT_EQ(readFile(prefsPath()), before);
        }
        // The open has to fail before it makes an identity. No key may be written for a store that
        // could not be read.
        EXPECT_EQ(generated, 0);
        EXPECT_FALSE(QFile::exists(secretPath()));
    }
}

TEST_F(PersistenceOpen, WrongTypedValuesReadAsTheirDefaults)
{
    // Unlike damaged JSON, a value of the wrong type does not stop the open. The getters replace
    // each one by its default, or by no value where the setting is optional.
    writeFile(prefsPath(), readFile(QStringLiteral(PARCELO_TEST_DATA "/prefs/wrong-types.json")));
    const auto service = open();
    EXPECT_EQ(service->settings().port, 41284);
    EXPECT_EQ(service->settings().multicastPort, std::nullopt);
    EXPECT_TRUE(service->settings().multicastScan);
    EXPECT_TRUE(service->settings().gridView);
    EXPECT_TRUE(service->settings().uploadGridView);
    EXPECT_EQ(service->settings().themeMode, ThemeMode::system);
    EXPECT_EQ(service->settings().primaryColor, std::nullopt);
    EXPECT_EQ(service->settings().locale, std::nullopt);
    EXPECT_EQ(service->settings().hideDeviceTypes, 0);
    EXPECT_EQ(service->settings().splitSize, 236.0);
    EXPECT_EQ(service->settings().scanIpRange, std::nullopt);
    EXPECT_EQ(service->prefs().getStringList(QStringLiteral("files")), std::nullopt);
}

TEST_F(PersistenceOpen, GetterChecks)
{
    const struct
    {
        const char *name;
        Json stored;
        // Takes the settings by const reference, and the generic lambdas in the table deduce that
        // type. A port outside 1 to 65535 falls back to 41284, so 0 and 70000 do while 65535
        // stays. A multicast port out of range reads as not set.
        std::function<void(const SettingsState &)> check;
    } cases[] = {
        {"port 0", {{"port", 0}}, [](auto &s) { EXPECT_EQ(s.port, 41284); }},
        {"port 70000", {{"port", 70000}}, [](auto &s) { EXPECT_EQ(s.port, 41284); }},
        {"port 65535", {{"port", 65535}}, [](auto &s) { EXPECT_EQ(s.port, 65535); }},
        {"multicast port 70000", {{"multicast_port", 70000}},
            [](auto &s) { EXPECT_EQ(s.multicastPort, std::nullopt); }},
        {"multicast port 1", {{"multicast_port", 1}},
            [](auto &s) { EXPECT_EQ(s.multicastPort, 1); }},
        {"theme mode of another case", {{"theme_mode", "Dark"}},
            [](auto &s) { EXPECT_EQ(s.themeMode, ThemeMode::system); }},
        {"theme mode dark", {{"theme_mode", "dark"}},
            [](auto &s) { EXPECT_EQ(s.themeMode, ThemeMode::dark); }},
        {"colour channels", {{"primary_color", 0x80112233}},
            [](auto &s) {
                const auto c = s.primaryColor;
                // The value is dereferenced below, so an empty one must end the check here.
                ASSERT_TRUE(c);
                EXPECT_EQ(std::tuple(c->alpha(), c->red(), c->green(), c->blue()),
                    std::tuple(0x80, 0x11, 0x22, 0x33));
            }},
        {"upload grid view follows grid view", {{"grid_view", false}},
            [](auto &s) { EXPECT_FALSE(s.uploadGridView); }},
        {"upload grid view of its own", {{"grid_view", false}, {"upload_grid_view", true}},
            [](auto &s) { EXPECT_TRUE(s.uploadGridView); }},
        {"split size as an integer", {{"split_size", 300}},
            [](auto &s) { EXPECT_EQ(s.splitSize, 300.0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // At version 3 the migration leaves the seeded value alone, so the getter sees exactly
        // what the case stored.
        Json stored = {{"version", 3}};
        stored.update(c.stored);
        writePrefs(stored);
        // The temporary service outlives the check, because it ends with the full statement, and
        // is gone before the next case opens the folder.
        c.check(open()->settings());
    }
}

namespace {

// The store of a child process that a test of this file runs: in the folder its parent
// names in the variable; none when the child test runs on its own.
std::optional<PersistenceOptions> childStore(const char *variable)
{
    const QByteArray dir = qgetenv(variable);
    // qgetenv gives the same empty result for an unset variable as for an empty one.
    if (dir.isEmpty())
        return std::nullopt;
    // Only the folders are set here. The fixture's fake identity generator, which would hand out
    // the same sequence again, is not passed on.
    PersistenceOptions options;
    options.configDir = QString::fromLocal8Bit(dir);
    options.appSupportDir = options.configDir + "/data";
    return options;
}

} // namespace

// Run by ConcurrentFirstStartsShareOneIdentity in a child process of this executable.
TEST(PersistenceOpenChild, OpenAndPrintFingerprint)
{
    const auto options = childStore("PARCELO_CHILD_CONFIG_DIR");
    if (!options)
        GTEST_SKIP() << "runs only as a child process";
    const auto service = openOrThrow(*options);
    const QByteArray line
        = "FINGERPRINT=" + service->getSecurityContext().certificateHash.toLatin1() + '\n';
    // Written past the test framework's own output. The parent searches for the marker, so text
    // before and after it does no harm.
    fwrite(line.constData(), 1, size_t(line.size()), stdout);
    fflush(stdout);
}

TEST_F(PersistenceOpen, ConcurrentFirstStartsShareOneIdentity)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PARCELO_CHILD_CONFIG_DIR"), configDir());
    QProcess children[2];
    // Both children are started before either is waited for, so their first starts overlap. One
    // process holds the folder at a time, so the other has to wait and then find the identity
    // already stored.
    for (QProcess &child : children) {
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=PersistenceOpenChild.*")});
    }
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // A child that failed to start is also not running. It prints no marker, so the search
            // below fails the test.
            return children[0].state() == QProcess::NotRunning
                && children[1].state() == QProcess::NotRunning;
        },
        std::chrono::seconds(60)));

    QStringList fingerprints;
    for (QProcess &child : children) {
        EXPECT_EQ(child.exitCode(), 0);
        const QString out = QString::fromLatin1(child.readAllStandardOutput());
        const qsizetype at = out.indexOf(u"FINGERPRINT=");
        ASSERT_GE(at, 0) << out.toStdString();
        // The marker has 12 characters, and the 40 after it are the fingerprint. The comparison
        // with the whole stored value below would fail if the length were different.
        fingerprints << out.mid(at + 12, 40);
    }
    EXPECT_EQ(fingerprints[0], fingerprints[1]);
    EXPECT_EQ(storedPrefs()["fingerprint"], fingerprints[0].toStdString());
    const auto key = FileSecretStore(secretPath()).read();
    ASSERT_TRUE(key);
    // Checks the key file against the certificate too, since a mix of one child's key and the
    // other's certificate could still show matching fingerprints.
    EXPECT_EQ(
        identityProblem({*key, QString::fromStdString(storedPrefs()["cert"]), fingerprints[0]}),
        std::nullopt);
}

// Run by AHeldFolderIsRefusedUntilItsHolderEnds in a child process of this executable: it
// opens the store and keeps it until it is killed.
TEST(PersistenceHolderChild, OpenAndHold)
{
    const auto options = childStore("PARCELO_HOLDER_CONFIG_DIR");
    if (!options)
        GTEST_SKIP() << "runs only as a child process";
    const auto service = openOrThrow(*options);
    // Printed only after the open has succeeded, so the parent knows from this line that the
    // folder is held.
    fwrite("HOLDING\n", 1, 8, stdout);
    fflush(stdout);
    // pause returns after a handled signal, hence the loop. The service is never destroyed here;
    // the folder comes free only through the end of the process.
    for (;;)
        ::pause();
}

// The folder belongs to one process at a time, for as long as that one's service lives:
// another open is refused before it reads or writes anything, and a holder that died (even
// by kill -9) leaves nothing that blocks the next open.
TEST_F(PersistenceOpen, AHeldFolderIsRefusedUntilItsHolderEnds)
{
    PersistenceOptions refuseAtOnce = options();
    // With no waiting time a held folder is refused at once, instead of the open waiting for the
    // holder to end.
    refuseAtOnce.lockTimeout = std::chrono::milliseconds::zero();
    const auto expectRefused = [&](qint64 holderPid) {
        const QByteArray before = readFile(prefsPath());
        try {
            openOrThrow(refuseAtOnce);
            ADD_FAILURE() << "the open succeeded";
        } catch (const PreferencesInUseError &error) {
            EXPECT_EQ(error.holderPid(), holderPid);
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(configDir())) << error.what();
        }
        EXPECT_EQ(readFile(prefsPath()), before) << "nothing written";
    };

    // Within this process: a second service while the first lives.
    {
        const auto first = open();
        // The lock also works within one process, and the holder it reports is then this process
        // itself.
        expectRefused(::getpid());
    }
    // The service returned here is dropped again at once, which leaves the folder free for the
    // child.
    EXPECT_NE(openOrThrow(refuseAtOnce), nullptr) << "free again once the first is gone";

    // Another process, killed without any clean-up.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PARCELO_HOLDER_CONFIG_DIR"), configDir());
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=PersistenceHolderChild.*")});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Also stops when the child has ended, so a failed start is noticed early. The
            // assertion below tells the two outcomes apart.
            return child.state() == QProcess::NotRunning
                || child.readAllStandardOutput().contains("HOLDING");
        },
        std::chrono::seconds(60)));
    ASSERT_EQ(child.state(), QProcess::Running);
    // Must come before the kill, since QProcess reports a process id only while the child runs.
    expectRefused(child.processId());
    child.kill();
    // The next open does not wait for a holder, so the child must be gone for certain before it.
    ASSERT_TRUE(child.waitForFinished(10000));
    const auto next = openOrThrow(refuseAtOnce);
    EXPECT_EQ(next->getSecurityContext(), identity(1)) << "the same store, taken over";
}

// Run by UnwritableConfigFolderReportsTheReason (as root) in a mount namespace of its own,
// where the configuration folder is bound read-only over itself.
TEST(PersistenceReadOnlyChild, OpenReportsItsError)
{
    const QByteArray dir = qgetenv("PARCELO_READONLY_CONFIG_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as a child process";
    // Binding the folder to itself makes it a mount point, which the remount below needs. Linux
    // ignores the read-only flag on the first bind, so it takes two calls.
    ASSERT_EQ(::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr), 0)
        << strerror(errno);
    ASSERT_EQ(
        ::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
        << strerror(errno);
    PersistenceOptions options;
    options.configDir = QString::fromLocal8Bit(dir);
    options.appSupportDir = options.configDir + "/data";
    try {
        openOrThrow(options);
        ADD_FAILURE() << "the open succeeded";
    } catch (const PersistenceError &error) {
        // The message goes to the parent through standard output. If the open succeeds, the
        // recorded failure shows in the exit code instead.
        const QByteArray line = QByteArray("ERROR=") + error.what() + '\n';
        fwrite(line.constData(), 1, size_t(line.size()), stdout);
        fflush(stdout);
    }
}

// A folder that cannot be written is reported with the system's reason, not as a lock
// held by another process.
TEST_F(PersistenceOpen, UnwritableConfigFolderReportsTheReason)
{
    ASSERT_TRUE(QDir().mkpath(configDir()));
    QString message;
    QString expected;
    if (::geteuid() == 0) {
        // Root writes through permission bits: only a read-only mount stops it.
        ASSERT_TRUE(test::hasTools({QStringLiteral("unshare")}));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PARCELO_READONLY_CONFIG_DIR"), configDir());
        QProcess child;
        child.setProcessEnvironment(env);
        // The child gets a mount namespace with private propagation, so the read-only mount stays
        // invisible to this process and the temporary folder can still be removed.
        child.start(QStringLiteral("unshare"),
            {"--mount", "--propagation", "private", QCoreApplication::applicationFilePath(),
                "--gtest_filter=PersistenceReadOnlyChild.*"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        const qsizetype at = out.indexOf(u"ERROR=");
        ASSERT_GE(at, 0) << out.toStdString();
        // Skips the 6 characters of the marker and keeps the text up to the first line break.
        message = out.mid(at + 6).section(u'\n', 0, 0);
        expected = QString::fromLocal8Bit(strerror(EROFS));
    } else {
        ASSERT_TRUE(QFile::setPermissions(
            configDir(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
        try {
            open();
            ADD_FAILURE() << "the open succeeded";
        } catch (const PersistenceError &error) {
            message = QString::fromUtf8(error.what());
        }
        // Gives the write permission back, without which the temporary folder could not be emptied
        // at the end.
        QFile::setPermissions(configDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        expected = QString::fromLocal8Bit(strerror(EACCES));
    }
    EXPECT_TRUE(message.contains(expected)) << message.toStdString();
    // The lock file is the one named, which shows that the open already stops at taking the lock.
    EXPECT_TRUE(message.contains(configDir() + "/preferences.lock")) << message.toStdString();
    EXPECT_FALSE(message.contains(u"locked by another process")) << message.toStdString();
}
