/*
 * Drives initApp from opening the store to the finished container, with a fake shell, no system
 * colours and a scripted answer from the running instance. The order matters: store and identity
 * come first, then the question whether another instance answers, and only then tray, window and
 * container. An empty result means that this start has to end. Further tests cover a folder held
 * by another instance, the choice of window brightness and the detection of dynamic colours.
 */
#include "app/startup.h"
#include "core/log/logger.h"
#include "core/security/identity.h"
#include "core/security/securityservice.h"
#include "fakeclock.h"
#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "testutil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace parcelo;
using parcelo::test::runTask;

namespace {

// A file that cannot be opened reads as empty, so callers must rule out an empty result before
// they compare contents.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shared by all stores here, which also lets tests compare the identity that start-up passes on
// with a known one.
const StoredSecurityContext &sharedIdentity()
{
    static const StoredSecurityContext identity = generateSecurityContext();
    return identity;
}

// Records the order of the shell calls; the tray can be made to fail.
class RecordingShell : public DesktopShell
{
public:
    QStringList calls;
    bool trayFails = false;
    WindowBrightness system = WindowBrightness::light;

    QCoro::Task<> initTray() override
    {
        // Recorded before the failure, so a tray that throws still appears in the list.
        calls << QStringLiteral("tray");
        if (trayFails)
            throw std::runtime_error("no tray here");
        co_return;
    }
    QCoro::Task<> ensureWindowManager() override
    {
        calls << QStringLiteral("windowManager");
        co_return;
    }
    WindowBrightness systemBrightness() const override { return system; }
    QCoro::Task<> setWindowBrightness(WindowBrightness brightness) override
    {
        calls << (brightness == WindowBrightness::dark ? QStringLiteral("dark")
                                                       : QStringLiteral("light"));
        co_return;
    }
    QCoro::Task<> restoreWindow(std::shared_ptr<PersistenceService>) override
    {
        calls << QStringLiteral("restore");
        co_return;
    }
    QCoro::Task<> showWindow() override
    {
        calls << QStringLiteral("show");
        co_return;
    }
    QCoro::Task<> showAppWindow() override { co_return; }
    // The size is part of the entry, so a changed limit fails the order check as well.
    void limitImageCache(qint64 bytes) override { calls << QStringLiteral("cache %1").arg(bytes); }
    void useDesktopPageTransition() override { calls << QStringLiteral("transition"); }
    bool isHomeMounted() const override { return true; }
    QCoro::Task<> syncWindowBrightness() override { co_return; }
    void showInfoSnackBar(const QString &) override { }
    void showErrorSnackBar(const QString &) override { }
    void syncAutostartFromSettings() override { }
    void registerSleepHandler() override { }
};

// Answers both colour queries with nothing, so start-up ends without dynamic colours whatever the
// desktop offers.
class NoColors : public DynamicColorSource
{
public:
    QCoro::Task<std::optional<ArgbColor>> corePalette() override { co_return std::nullopt; }
    QCoro::Task<std::optional<ArgbColor>> accentColor() override { co_return std::nullopt; }
};

class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // The logger is shared by the whole process; a listener left in place would outlive the test
    // it belongs to.
    void TearDown() override { Logger::setListener({}); }

    // Builds options on the fixture's folder and shell. The flag is what the other instance
    // replies when asked to show itself.
    StartupOptions options(bool otherInstanceAnswers)
    {
        StartupOptions options;
        options.shell = m_shell;
        options.colors = std::make_shared<NoColors>();
        options.persistence.configDir = m_dir.filePath(QStringLiteral("config"));
        options.persistence.appSupportDir = m_dir.filePath(QStringLiteral("data"));
        options.persistence.generateIdentity = [] { return sharedIdentity(); };
        // Runs later than this function, so the flag is captured by value. The fixture has to
        // outlive the start because port and identity are stored in it.
        options.askRunningInstanceToShow
            = [this, otherInstanceAnswers](
                  int port, StoredSecurityContext identity) -> QCoro::Task<bool> {
            m_askedPort = port;
            m_askedWith = identity;
            co_return otherInstanceAnswers;
        };
        return options;
    }

    QTemporaryDir m_dir;
    // Shared with the options, so a test can set the flags before the start and read the calls
    // after it.
    std::shared_ptr<RecordingShell> m_shell = std::make_shared<RecordingShell>();
    LocaleSettings m_locales {[] { return QList<PlatformLocale> {}; }};
    int m_askedPort = 0;
    StoredSecurityContext m_askedWith;
};

TEST_F(StartupTest, FirstInstanceSetsUpShellThenContainer)
{
    const auto started = runTask(initApp({QStringLiteral("x")}, m_locales, options(false)));
    ASSERT_TRUE(started.has_value());
    // Compares the full list, so an extra, absent or reordered shell call fails.
    EXPECT_EQ(m_shell->calls,
        (QStringList {
            "tray", "windowManager", "light", "restore", "show", "cache 134217728", "transition"}));
    // The check went to the configured port with this device's identity.
    EXPECT_EQ(m_askedPort, 41284);
    EXPECT_EQ(m_askedWith, sharedIdentity());
    AppContainer &container = *started->container;
    EXPECT_EQ(container.argumentsProvider(), QStringList {QStringLiteral("x")});
    // Can be read without an error: the override was set, with no colours in it.
    EXPECT_FALSE(container.dynamicColorsProvider().has_value());
    EXPECT_EQ(container.deviceRawInfoProvider().deviceType, DeviceType::linux);
    EXPECT_EQ(container.securityProvider().state(), sharedIdentity());
}

TEST_F(StartupTest, AnsweredCheckEndsBeforeTrayAndWindow)
{
    const auto started = runTask(initApp({}, m_locales, options(true)));
    EXPECT_FALSE(started.has_value());
    // No shell call at all: the second instance must leave no trace on the desktop.
    EXPECT_TRUE(m_shell->calls.isEmpty());
    // The preferences were opened and the identity made before the check.
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("config/preferences.json"))));
}

// A folder held by a running instance makes this start the second one: it never writes the
// store (the running one's pairings and history would be lost to its stale copy), asks the
// holder to show itself again and again while that one may still be starting, and ends.
TEST_F(StartupTest, SecondStartOnAHeldFolderWritesNothingAndAsksTheHolderUntilItAnswers)
{
    struct Case
    {
        const char *what;
        int answersOnCall; // 0: never
        int expectedCalls;
    };
    // One question right away and one after each wait. With a patience of three intervals that
    // would make four.
    const int tries = int(kSecondStartPatience / kSecondStartRetryInterval) + 1;
    const Case cases[] = {
        {"answers at once", 1, 1},
        {"answers once its server is up", 4, 4},
        {"never answers", 0, tries},
    };
    // The running instance: it holds the folder for as long as its service lives.
    StartupOptions holderOptions = options(false);
    // Kept alive across all rows, because the folder counts as held for only as long as this
    // service exists.
    const std::shared_ptr<PersistenceService> holder
        = runTask(PersistenceService::open(holderOptions.persistence));
    // Gives the holder's store a known change, which a second start writing its own copy could
    // undo.
    holder->prefs().setString(QStringLiteral("alias"), QStringLiteral("Running"));
    const QString prefsPath = m_dir.filePath(QStringLiteral("config/preferences.json"));
    const QByteArray stored = readAll(prefsPath);
    // Two failed reads would compare as equal, so the file must have content for the check in the
    // loop to mean anything.
    ASSERT_FALSE(stored.isEmpty());

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Time moves only through advance(), so the retries need no real waiting.
        test::FakeClock clock;
        StartupOptions second = options(false);
        int calls = 0;
        second.askRunningInstanceToShow
            = [&](int port, StoredSecurityContext identity) -> QCoro::Task<bool> {
            ++calls;
            m_askedPort = port;
            m_askedWith = identity;
            // With 4 the first three questions get false and the fourth gets true. With 0 no call
            // matches, as the count is already 1 at the first comparison.
            co_return calls == c.answersOnCall;
        };
        second.clock = &clock;
        // The outer optional is empty while the start is still running; the inner one is the
        // result of initApp, empty when this start has to end.
        std::optional<std::optional<StartedApp>> outcome;
        // Has a name and is not called as a temporary: the coroutine uses the captured references
        // after it has been suspended, so the lambda must outlive it.
        auto run = [&]() -> QCoro::Task<> {
            const QStringList noArguments;
            outcome = co_await initApp(noArguments, m_locales, std::move(second));
        };
        // Not handed to runTask, which would wait for the end while nobody moves the clock.
        QCoro::Task<> running = run();
        // Twice the expected number of tries is the upper bound, so a start that does not end
        // fails below instead of hanging.
        for (int step = 0; step < 2 * tries && !outcome; ++step) {
            // Lets pending work reach its next wait before time moves on by one interval.
            QCoreApplication::processEvents();
            clock.advance(kSecondStartRetryInterval);
        }
        ASSERT_TRUE(outcome.has_value()) << "the second start did not end";
        EXPECT_FALSE(outcome->has_value());
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(m_askedPort, 41284);
        EXPECT_EQ(m_askedWith, sharedIdentity());
        EXPECT_TRUE(m_shell->calls.isEmpty()) << "no tray, no window";
        EXPECT_EQ(readAll(prefsPath), stored) << "the holder's store is left as it is";
    }
}

TEST_F(StartupTest, HiddenStartAndFailingTrayStillPrepareTheWindow)
{
    m_shell->trayFails = true;
    m_shell->system = WindowBrightness::dark;
    // The two arguments act separately: "-startup" keeps "show" out of the calls, and "--verbose"
    // raises the log level checked at the end.
    const auto started = runTask(initApp(
        {QStringLiteral("--verbose"), QStringLiteral("-startup")}, m_locales, options(false)));
    ASSERT_TRUE(started.has_value());
    // The system theme is followed by default; the window stays hidden.
    EXPECT_EQ(m_shell->calls,
        (QStringList {
            "tray", "windowManager", "dark", "restore", "cache 134217728", "transition"}));
    EXPECT_EQ(Logger::rootLevel(), LogLevel::All);
}

TEST(WindowBrightnessTest, StoredModeWinsOverTheSystem)
{
    // Each fixed mode is paired with the opposite system brightness, so a function that just
    // returned the system's value would fail.
    EXPECT_EQ(
        windowBrightnessFor(ThemeMode::dark, WindowBrightness::light), WindowBrightness::dark);
    EXPECT_EQ(
        windowBrightnessFor(ThemeMode::light, WindowBrightness::dark), WindowBrightness::light);
    EXPECT_EQ(
        windowBrightnessFor(ThemeMode::system, WindowBrightness::dark), WindowBrightness::dark);
    EXPECT_EQ(
        windowBrightnessFor(ThemeMode::system, WindowBrightness::light), WindowBrightness::light);
}

// Each query either gives a colour, gives none, or fails.
class ScriptedColors : public DynamicColorSource
{
public:
    enum class Answer { colour, none, failure };
    ScriptedColors(Answer palette, Answer accent)
        : m_palette(palette)
        , m_accent(accent)
    {
    }

    // Counted in the method itself, when the query is made, so even a query that then fails is
    // included.
    int accentAsked = 0;
    QCoro::Task<std::optional<ArgbColor>> corePalette() override
    {
        return answer(m_palette, 0xFF0000AAu);
    }
    QCoro::Task<std::optional<ArgbColor>> accentColor() override
    {
        ++accentAsked;
        return answer(m_accent, 0xFF00AA00u);
    }

private:
    // Static and with its arguments taken by value, so the coroutine does not depend on the
    // object. A failure is thrown inside it and reaches whoever awaits the task, not the caller
    // that merely creates it.
    static QCoro::Task<std::optional<ArgbColor>> answer(Answer answer, quint32 colour)
    {
        if (answer == Answer::failure)
            throw std::runtime_error("service failed");
        if (answer == Answer::none)
            co_return std::nullopt;
        co_return ArgbColor {colour};
    }
    Answer m_palette;
    Answer m_accent;
};

TEST(DetectDynamicColorsTest, PaletteThenAccentThenNone)
{
    using A = ScriptedColors::Answer;
    struct Case
    {
        A palette;
        A accent;
        // An empty value means that no colour may be found at all.
        std::optional<quint32> expected;
        // 0 when the palette gave a colour, since the accent must not be asked then. After an
        // empty or failed palette it is 1: failure followed by a colour gives 0xFF00AA00 with one
        // question.
        int accentAsked;
    };
    const Case cases[] = {
        {A::colour, A::colour, 0xFF0000AAu, 0},
        {A::none, A::colour, 0xFF00AA00u, 1},
        {A::failure, A::colour, 0xFF00AA00u, 1},
        {A::none, A::none, std::nullopt, 1},
        {A::failure, A::failure, std::nullopt, 1},
    };
    for (const Case &c : cases) {
        // Held here as well as by the call, so the counter can be read afterwards.
        auto source = std::make_shared<ScriptedColors>(c.palette, c.accent);
        const auto colors = runTask(detectDynamicColors(source));
        // Stops on a mismatch, so the expected colour below is read only when there is one.
        ASSERT_EQ(colors.has_value(), c.expected.has_value());
        if (colors) {
            EXPECT_EQ(colors->seed.argb, *c.expected);
        }
        EXPECT_EQ(source->accentAsked, c.accentAsked);
    }
}

} // namespace
