#include "core/persistence/persistenceerror.h"
#include "core/persistence/persistenceservice.h"
#include "core/records/settingsstate.h"
#include "core/security/identity.h"
#include "core/security/passwordhash.h"
#include "core/settings/languageswitcher.h"
#include "core/settings/settingsservice.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;

namespace {

const StoredSecurityContext &sharedIdentity()
{
    static const StoredSecurityContext context = generateSecurityContext();
    return context;
}

// The blocking wait of the coroutine library never returns when the task throws, so
// errors are carried out of the coroutine and thrown again by the caller.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> catching(QCoro::Task<T> task)
{
    try {
        co_return {co_await std::move(task), nullptr};
    } catch (...) {
        co_return {std::nullopt, std::current_exception()};
    }
}

struct Outcome
{
    std::exception_ptr error;
};

QCoro::Task<Outcome> catchingVoid(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Outcome {std::current_exception()};
    }
    co_return Outcome {};
}

void run(QCoro::Task<> task)
{
    if (const Outcome outcome = test::runTask(catchingVoid(std::move(task))); outcome.error)
        std::rethrow_exception(outcome.error);
}

class FakeLanguages : public LanguageSwitcher
{
public:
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

class Settings : public ::testing::Test
{
protected:
    void SetUp() override { reopen(); }

    // A fresh process: the store opened again and a new service over it.
    void reopen()
    {
        service.reset();
        // The earlier process has ended: its hold on the folder is gone.
        persistence.reset();
        PersistenceOptions options;
        options.configDir = configDir();
        options.appSupportDir = m_dir.path() + "/data";
        options.computerName = [] { return QStringLiteral("test-host"); };
        options.generateIdentity = [] { return sharedIdentity(); };
        auto [opened, error] = test::runTask(catching(PersistenceService::open(options)));
        if (error)
            std::rethrow_exception(error);
        persistence = *opened;
        service = std::make_unique<SettingsService>(persistence, languages);
        notifications = 0;
        service->addListener(
            [this](const SettingsState &, const SettingsState &) { ++notifications; });
    }

    QString configDir() const { return m_dir.path() + "/config"; }
    PreferencesStore &prefs() { return persistence->prefs(); }
    const SettingsState &state() const { return service->state(); }

    std::shared_ptr<FakeLanguages> languages = std::make_shared<FakeLanguages>();
    std::shared_ptr<PersistenceService> persistence;
    std::unique_ptr<SettingsService> service;
    int notifications = 0;

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(Settings, FirstStartState)
{
    SettingsState expected;
    expected.deviceName = QStringLiteral("test-host");
    expected.primaryColor = kDefaultPrimaryColor;
    EXPECT_EQ(state(), expected);
}

TEST_F(Settings, PortsOutsideTheRangeAreCorrected)
{
    const struct
    {
        qint64 port;
        int stored;
    } ports[] = {{0, 41284}, {-1, 41284}, {65536, 41284}, {70000, 41284}, {65535, 65535}, {1, 1}};
    for (const auto &c : ports) {
        SCOPED_TRACE(c.port);
        run(service->setPort(c.port));
        EXPECT_EQ(prefs().getInt(QStringLiteral("port")), c.stored);
        EXPECT_EQ(state().port, c.stored);
    }

    const struct
    {
        std::optional<qint64> port;
        std::optional<int> stored;
    } multicastPorts[] = {{5000, 5000}, {70000, std::nullopt}, {0, std::nullopt},
        {std::nullopt, std::nullopt}, {65535, 65535}};
    for (const auto &c : multicastPorts) {
        SCOPED_TRACE(c.port.value_or(-1));
        run(service->setMulticastPort(c.port));
        EXPECT_EQ(prefs().contains(QStringLiteral("multicast_port")), c.stored.has_value());
        EXPECT_EQ(prefs().getInt(QStringLiteral("multicast_port")), c.stored);
        EXPECT_EQ(state().multicastPort, c.stored);
    }
}

TEST_F(Settings, PasswordIsStoredAsItsHashAndPinMeansAsciiDigitsOnly)
{
    const struct
    {
        const char *name;
        std::optional<QString> password;
        bool hashed;
        bool pin;
    } cases[] = {
        {"digits", QStringLiteral("0123456789"), true, true},
        {"digits and a letter", QStringLiteral("12a4"), true, false},
        {"leading space", QStringLiteral(" 1234"), true, false},
        {"trailing line feed", QStringLiteral("1234\n"), true, false},
        {"full-width digits", QString::fromUtf8("１２３４"), true, false},
        {"Arabic-Indic digits", QString::fromUtf8("١٢٣٤"), true, false},
        {"empty", QString(), false, false},
        {"absent", std::nullopt, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run(service->setPassword(QStringLiteral("previous")));
        run(service->setPassword(c.password));
        const std::optional<QString> hash
            = c.hashed ? std::optional(hashPassword(*c.password)) : std::nullopt;
        EXPECT_EQ(state().passwordHash, hash);
        EXPECT_EQ(state().passwordNum, c.pin);
        EXPECT_EQ(prefs().getString(QStringLiteral("password_hash")), hash);
        EXPECT_EQ(prefs().getBool(QStringLiteral("password_num")), c.pin);
    }
    QFile stored(configDir() + "/preferences.json");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stored.readAll().contains("previous")); // the plain text is never stored

    run(service->setPassword(QStringLiteral("2468")));
    reopen();
    EXPECT_EQ(state().passwordHash, hashPassword(QStringLiteral("2468")));
    EXPECT_TRUE(state().passwordNum);
}

TEST_F(Settings, HiddenDeviceTypesBecomeABitMask)
{
    const struct
    {
        QList<DeviceType> types;
        qint64 mask;
    } cases[] = {
        {{DeviceType::mac, DeviceType::linux}, 20},
        {{}, 0},
        {{DeviceType::mac, DeviceType::mac}, 4},
        {{DeviceType::android, DeviceType::thisDevice}, 65},
    };
    for (const auto &c : cases) {
        run(service->setHideDeviceTypes(c.types));
        EXPECT_EQ(state().hideDeviceTypes, c.mask);
        EXPECT_EQ(prefs().getInt(QStringLiteral("hide_device_types")), c.mask);
    }
}

TEST_F(Settings, StoringTheHeldValueRewritesTheKeyAndTellsNobody)
{
    ASSERT_FALSE(prefs().contains(QStringLiteral("theme_mode")));
    run(service->setThemeMode(ThemeMode::system));
    EXPECT_EQ(prefs().getString(QStringLiteral("theme_mode")), "system");
    run(service->setPort(41284));
    run(service->setGridView(true));
    run(service->setMulticastPort(std::nullopt));
    EXPECT_EQ(notifications, 0);

    run(service->setThemeMode(ThemeMode::dark));
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(state().themeMode, ThemeMode::dark);
    EXPECT_EQ(prefs().getString(QStringLiteral("theme_mode")), "dark");
}

TEST_F(Settings, EverySetterWritesItsKeyAndSurvivesARestart)
{
    run(service->setDeviceName(QStringLiteral("  Studio  ")));
    run(service->setMulticastScan(false));
    run(service->setMdnsScan(false));
    run(service->setMulticastGroup(QStringLiteral("239.1.2.3")));
    run(service->setFullNetScan(false));
    run(service->setScanIpRange(QStringLiteral("10.0.0.1-10.0.0.20")));
    run(service->setThemeMode(ThemeMode::light));
    run(service->setPrimaryColor(ArgbColor {0x80112233}));
    run(service->setLocale(QStringLiteral("zh-Hant")));
    run(service->setAutostart(true));
    run(service->setCloseToTray(false));
    run(service->setFilePreviews(false));
    run(service->setGridView(false));
    run(service->setUploadGridView(true));
    run(service->setDeleteSaved(true));
    run(service->setOverwriteExisting(true));
    run(service->setUploadInfo(false));
    run(service->setBlockUnpaired(true));
    run(service->setHideUnpaired(true));
    const SettingsState before = state();
    EXPECT_EQ(before.deviceName, "  Studio  ");
    EXPECT_EQ(before.locale, "zh-Hant");
    EXPECT_EQ(prefs().getInt(QStringLiteral("primary_color")), 0x80112233);

    reopen();
    EXPECT_EQ(state(), before);
}

TEST_F(Settings, ClearedOptionalsStayClearedAfterARestart)
{
    run(service->setScanIpRange(QStringLiteral("10.0.0.0/24")));
    run(service->setPrimaryColor(std::nullopt));
    run(service->setScanIpRange(std::nullopt));
    EXPECT_FALSE(prefs().contains(QStringLiteral("primary_color")));
    EXPECT_FALSE(prefs().contains(QStringLiteral("scan_ip_range")));
    reopen();
    EXPECT_EQ(state().primaryColor, std::nullopt); // the first-start migration does not run again
    EXPECT_EQ(state().scanIpRange, std::nullopt);
}

TEST_F(Settings, LocaleSwitchesTheLanguageThenStoresTheTag)
{
    languages->calls.clear();
    run(service->setLocale(QStringLiteral("de")));
    EXPECT_EQ(prefs().getString(QStringLiteral("locale")), "de");
    EXPECT_EQ(state().locale, "de");

    run(service->setLocale(std::nullopt));
    EXPECT_FALSE(prefs().contains(QStringLiteral("locale")));
    EXPECT_EQ(state().locale, std::nullopt);

    // A tag of no interface language counts as absent.
    run(service->setLocale(QStringLiteral("xx")));
    EXPECT_FALSE(prefs().contains(QStringLiteral("locale")));
    EXPECT_EQ(languages->calls, (QStringList {"use de", "follow device", "follow device"}));
}

TEST_F(Settings, FailedWriteRaisesAndKeepsTheState)
{
    const SettingsState before = state();
    ASSERT_TRUE(QDir(configDir()).removeRecursively());
    QFile blocker(configDir());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_THROW(run(service->setPort(5000)), PersistenceError);
    EXPECT_THROW(run(service->setPassword(QStringLiteral("1234"))), PersistenceError);
    EXPECT_THROW(run(service->setLocale(QStringLiteral("fr"))), PersistenceError);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(notifications, 0);
}

TEST(SettingsStateText, HidesThePasswordHashAndNamesEnumerations)
{
    SettingsState state;
    state.primaryColor = kDefaultPrimaryColor;
    EXPECT_EQ(toString(state),
        "SettingsState(deviceName: My Device, port: 41284, multicastScan: true, mdnsScan: true, "
        "multicastGroup: 224.0.0.192, multicastPort: null, fullNetScan: true, scanIpRange: null, "
        "themeMode: ThemeMode.system, primaryColor: Color(0xff2e9aa5), locale: null, autostart: "
        "false, "
        "closeToTray: true, passwordHash: null, passwordNum: false, filePreviews: true, gridView: "
        "true, "
        "uploadGridView: true, deleteSaved: false, overwriteExisting: false, uploadInfo: true, "
        "blockUnpaired: false, hideUnpaired: false, hideDeviceTypes: 0, splitSize: 236.0)");

    state.passwordHash = hashPassword(QStringLiteral("secret"));
    state.locale = QStringLiteral("zh-Hans");
    state.multicastPort = 5000;
    const QString text = toString(state);
    EXPECT_FALSE(text.contains(*state.passwordHash));
    EXPECT_TRUE(text.contains(u"passwordHash: <hidden>"));
    EXPECT_TRUE(text.contains(u"locale: AppLocale.zhHans"));
    EXPECT_TRUE(text.contains(u"multicastPort: 5000"));
}
