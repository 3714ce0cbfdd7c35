/*
 * Checks the network log screen's logic without drawing it: the system information rows, the reset
 * that deletes the program's folders, and the list model and controller over the log. The reset
 * tests build up in steps: first the verdict for a single folder, then the plan made of such
 * verdicts, then the deletion, and last the whole reset with its exit call. They work on real
 * folders inside temporary homes, so each expectation about deletion is read back from the disk.
 * The log tests feed a service and check what the model and the controller show of it.
 */
#include "core/log/networklogservice.h"
#include "i18n/textcatalog.h"
#include "tests/ui/support/uitestkit.h"
#include "ui/screens/networklog/appdatareset.h"
#include "ui/screens/networklog/networklogcontroller.h"
#include "ui/screens/networklog/systeminfo.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

// The controller test repeats this value inside its JSON settings text. Change both together, or
// the search for the hash in the rows there would pass without testing anything.
const QString kHash = QStringLiteral("5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8");

SystemFacts sampleFacts()
{
    SystemFacts facts;
    // The parentheses are deliberate: the settings dump swaps the record's outer parentheses for
    // braces, and this name shows that inner ones survive.
    facts.deviceName = QStringLiteral("Desk (office)");
    facts.localIps = {QStringLiteral("192.168.1.20"), QStringLiteral("10.0.0.5")};
    facts.port = 41284;
    facts.osText = osText(QStringLiteral("Linux"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"),
        QStringLiteral("de_DE"));
    facts.commandLine = commandLineText(QStringLiteral("/usr/bin/parcelo"), {});
    facts.deviceInfo = InfoFields {{QStringLiteral("kernelType"), QStringLiteral("linux")}};
    // The visible area starts 32 px down and is 1080 - 32 = 1048 px high, so a mix-up of full and
    // visible size would show in the row.
    facts.displays = QList<DisplayFacts> {
        {QStringLiteral("0"), QStringLiteral("HDMI-1"), {1920, 1080}, {0, 32}, {1920, 1048}, 1.5}};
    facts.pageSize = {900, 680};
    facts.settings.deviceName = facts.deviceName;
    return facts;
}

TEST(SystemInfoTest, RowsInOrderWithEveryValue)
{
    CatalogueParts parts;
    const auto texts = TextCatalog::buildSync(parts, AppLocale::en);
    SystemFacts facts = sampleFacts();
    // Without a stored hash the dump prints null, so one has to be set here for the masking checks
    // to mean anything.
    facts.settings.passwordHash = kHash;
    facts.settings.passwordNum = true;

    const QList<InfoRow> rows = systemInfoRows(facts, *texts);
    const QList<InfoRow> expected {
        {QStringLiteral("Device name"), QStringLiteral("Desk (office)")},
        {QStringLiteral("IP"), QStringLiteral("192.168.1.20\n10.0.0.5")},
        {QStringLiteral("Port"), QStringLiteral("41284")},
        {QStringLiteral("OS"), QStringLiteral("Linux\nDebian GNU/Linux 12 (bookworm)\nde_DE")},
        {QStringLiteral("Command line"), QStringLiteral("/usr/bin/parcelo")},
        {QStringLiteral("System info"), QStringLiteral("{kernelType: linux}")},
        {QStringLiteral("Displays"),
            QStringLiteral("{id: 0, name: HDMI-1, size: {width: 1920, height: 1080}, "
                           "visiblePosition: {dx: 0, dy: 32}, visibleSize: {width: 1920, "
                           "height: 1048}, scaleFactor: 1.5}")},
        {QStringLiteral("Settings"), settingsDump(facts.settings)},
    };
    // The expected settings value comes from settingsDump itself, so this comparison only proves
    // that the row uses that function. The form of the text is checked separately below.
    EXPECT_EQ(rows, expected);

    // The settings text: braces instead of the record's name and parentheses, only the
    // outer ones (the device name keeps its own), and the hash never in it.
    const QString dump = rows.last().value;
    // Only the device name was set on the settings, so the port in this text is the default of the
    // settings record and not facts.port, which happens to be equal.
    EXPECT_TRUE(dump.startsWith(QStringLiteral("{deviceName: Desk (office), port: 41284, ")));
    EXPECT_TRUE(dump.endsWith(QStringLiteral("splitSize: 236.0}"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("passwordHash: ••••••, passwordNum: true")));

    // In the copied text a title and its value stand on separate lines and an empty line parts the
    // rows. A value with several lines, such as the two addresses, is kept as it is.
    const QString copied = systemInfoCopyText(rows);
    EXPECT_TRUE(
        copied.startsWith(QStringLiteral("Device name\nDesk (office)\n\nIP\n192.168.1.20\n")));
    EXPECT_TRUE(copied.contains(QStringLiteral("\n\nSettings\n{deviceName: ")));
    for (const QString &text : {copied, dump})
        EXPECT_FALSE(text.contains(kHash));
}

TEST(SystemInfoTest, StandInsForMissingFacts)
{
    CatalogueParts parts;
    const auto texts = TextCatalog::buildSync(parts, AppLocale::en);
    const struct
    {
        const char *name;
        // Applied to a fresh sample for each case, so no change carries over into the next one.
        std::function<void(SystemFacts &)> change;
        // Index into the fixed row order of the previous test: 1 is IP, 4 the command line, 5 the
        // system info, 6 the displays and 7 the settings. A new or moved row shifts these numbers.
        int row;
        QString value;
    } cases[] = {
        {"no address", [](SystemFacts &f) { f.localIps.clear(); }, 1, QStringLiteral("-")},
        {"arguments",
            [](SystemFacts &f) {
                f.commandLine = commandLineText(QStringLiteral("/usr/bin/parcelo"),
                    {QStringLiteral("--hidden"), QStringLiteral("-startup")});
            },
            4, QStringLiteral("/usr/bin/parcelo --hidden -startup")},
        {"no device information", [](SystemFacts &f) { f.deviceInfo.reset(); }, 5,
            QStringLiteral("-")},
        {"display list unreadable", [](SystemFacts &f) { f.displays.reset(); }, 6,
            QStringLiteral("{width: 900, height: 680}")},
        {"no displays", [](SystemFacts &f) { f.displays = QList<DisplayFacts> {}; }, 6,
            QStringLiteral("{width: 900, height: 680}")},
        {"no password", [](SystemFacts &f) { f.settings.passwordHash.reset(); }, 7, QString()},
    };
    for (const auto &c : cases) {
        SystemFacts facts = sampleFacts();
        c.change(facts);
        const QList<InfoRow> rows = systemInfoRows(facts, *texts);
        // A missing fact must not drop its row. The assertion also stops the test before at()
        // could be called with an index out of range.
        ASSERT_EQ(rows.size(), 8) << c.name;
        // The settings row is one long dump, so a fragment is looked for instead of comparing the
        // whole value; the value column is unused in this case.
        if (c.row == 7) {
            EXPECT_TRUE(rows.at(7).value.contains(QStringLiteral("passwordHash: null"))) << c.name;
        } else {
            EXPECT_EQ(rows.at(c.row).value, c.value) << c.name;
        }
    }
}

TEST(SystemInfoTest, LogLineForm)
{
    // Hour, minute and second are chosen so that 5 and 9 need a leading zero. The date does not
    // show up in the line.
    const LogEntry entry {QDateTime(QDate(2026, 12, 17), QTime(14, 5, 9)),
        QStringLiteral("[UDP] Received announcement from Box")};
    EXPECT_EQ(logLinePrefix(entry), QStringLiteral("[14:05:09] "));
    EXPECT_EQ(
        logLineText(entry), QStringLiteral("[14:05:09] [UDP] Received announcement from Box"));
}

// A home folder with the program's two folders in the usual places.
struct Home
{
    // Removes the whole tree when the test ends, including whatever a reset left in place.
    QTemporaryDir dir;
    QString home() const { return dir.path(); }
    QString config() const { return dir.filePath(QStringLiteral(".config/Parcelo")); }
    QString data() const { return dir.filePath(QStringLiteral(".local/share/Parcelo")); }
    // mkpath also creates the parents .config and .local/share. Both program folders therefore
    // exist from the start, and a verdict of Missing cannot come from the fixture.
    Home()
    {
        QDir().mkpath(config());
        QDir().mkpath(data());
    }
};

TEST(ResetGuardTest, OnlyTheProgramsOwnFolders)
{
    Home h;
    const QString home = h.home();
    // Has to exist, so that the two cases using it as or around the home folder are refused for
    // that reason and not reported as missing.
    QDir().mkpath(home + QStringLiteral("/elsewhere/Parcelo"));
    // A configuration folder named like the program's but linking to the home folder.
    QDir().mkpath(home + QStringLiteral("/alt"));
    // The first argument is the target and the second the link. Deleting through this link would
    // empty the home folder.
    QFile::link(home, home + QStringLiteral("/alt/Parcelo"));
    QFile plain(home + QStringLiteral("/file/Parcelo"));
    // Must come before open(), which does not create parent folders. Constructing the QFile above
    // does not touch the disk yet.
    QDir().mkpath(home + QStringLiteral("/file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    using V = ResetFolderVerdict;
    const struct
    {
        const char *name;
        QString path;
        // Varies so that the same folder can be the home itself or contain it: with the home at
        // elsewhere/Parcelo/user, deleting elsewhere/Parcelo would take the home along.
        QString homeFolder;
        V verdict;
    } cases[] = {
        {"configuration folder", h.config(), home, V::Delete},
        {"data folder", h.data(), home, V::Delete},
        {"path with dot segments", home + QStringLiteral("/.config/../.config/Parcelo"), home,
            V::Delete},
        {"not made yet", home + QStringLiteral("/.cache/Parcelo"), home, V::Missing},
        {"symbolic link to the home folder", home + QStringLiteral("/alt/Parcelo"), home,
            V::Refused},
        {"empty location", QString(), home, V::Refused},
        {"blank location", QStringLiteral("  "), home, V::Refused},
        {"relative location", QStringLiteral("Parcelo"), home, V::Refused},
        {"parent folder", home + QStringLiteral("/.config"), home, V::Refused},
        {"home folder", home, home, V::Refused},
        {"root", QStringLiteral("/"), home, V::Refused},
        {"a file", home + QStringLiteral("/file/Parcelo"), home, V::Refused},
        {"the home folder, named like the program", home + QStringLiteral("/elsewhere/Parcelo"),
            home + QStringLiteral("/elsewhere/Parcelo"), V::Refused},
        {"holds the home folder", home + QStringLiteral("/elsewhere/Parcelo"),
            home + QStringLiteral("/elsewhere/Parcelo/user"), V::Refused},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkResetFolder(c.path, c.homeFolder).verdict, c.verdict) << c.name;
}

TEST(ResetGuardTest, PlanIsAllOrNothing)
{
    Home h;
    // Both folders exist and lie below the given home, so both verdicts are Delete and the plan
    // may run.
    ResetPlan plan = planReset(h.config(), h.data(), h.home());
    EXPECT_TRUE(plan.canRun());
    EXPECT_EQ(plan.folders.size(), 2);

    // The same folder twice is deleted once.
    plan = planReset(h.config(), h.config(), h.home());
    EXPECT_EQ(plan.folders.size(), 1);

    // An unresolved data location refuses the whole reset: nothing is deleted.
    plan = planReset(h.config(), QString(), h.home());
    EXPECT_FALSE(plan.canRun());
    EXPECT_TRUE(plan.folders.isEmpty());
    // The plan reports a refused location as it was passed in, here an empty string, while the
    // valid configuration folder is left out of the folders to delete.
    EXPECT_EQ(plan.refused, QStringList {QString()});
    // An empty result is also what a successful deletion returns, so it is the next check that
    // proves the folder is still there.
    EXPECT_TRUE(deleteResetFolders(plan).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(h.config()));
}

TEST(ResetGuardTest, DeletesContentsButNoLinkTarget)
{
    Home h;
    QDir().mkpath(h.home() + QStringLiteral("/Documents"));
    QFile keep(h.home() + QStringLiteral("/Documents/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    QDir().mkpath(h.data() + QStringLiteral("/sub"));
    QFile received(h.data() + QStringLiteral("/sub/photo.jpg"));
    ASSERT_TRUE(received.open(QIODevice::WriteOnly));
    received.close();
    // A link to a folder, one level down, tests the recursive part of the deletion; the link to a
    // file in the configuration folder tests the other kind.
    ASSERT_TRUE(QFile::link(
        h.home() + QStringLiteral("/Documents"), h.data() + QStringLiteral("/sub/docs")));
    ASSERT_TRUE(QFile::link(h.home() + QStringLiteral("/Documents/keep.txt"),
        h.config() + QStringLiteral("/keep-link")));

    const ResetPlan plan = planReset(h.config(), h.data(), h.home());
    EXPECT_TRUE(deleteResetFolders(plan).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(h.config()));
    EXPECT_FALSE(QFileInfo::exists(h.data()));
    // Only the program's own folder goes. Its parent is shared with other programs and has to
    // stay.
    EXPECT_TRUE(QFileInfo::exists(h.home() + QStringLiteral("/.config")));
    // Both links lead to this file, so it would be gone if the deletion had followed either of
    // them.
    EXPECT_TRUE(QFileInfo::exists(h.home() + QStringLiteral("/Documents/keep.txt")));
}

// Runs the full reset twice: once on folders that pass the guard, where it deletes and exits, and
// once on folders that do not, where it must do neither.
TEST(ResetAppDataTest, StopsDeletesAndEnds)
{
    TestSettings settings;
    // The test's folders are not named like the program's: use a home with real ones.
    Home h;
    PersistenceOptions options;
    options.configDir = h.config();
    options.appSupportDir = h.data();
    options.generateIdentity = [] { return sharedIdentity(); };
    auto persistence = runTask(PersistenceService::open(options));
    QFile received(h.data() + QStringLiteral("/photo.jpg"));
    ASSERT_TRUE(received.open(QIODevice::WriteOnly));
    received.close();
    // Opening the persistence has already written this file, so the reset meets a folder in real
    // use and not an empty one.
    ASSERT_TRUE(QFileInfo::exists(h.config() + QStringLiteral("/preferences.json")));

    UiServices services;
    services.persistence = persistence;
    int exits = 0;
    // Counts calls instead of ending the process, which would end the test run as well.
    services.exitApp = [&exits] { ++exits; };
    EXPECT_TRUE(runTask(resetAppData(services, h.home())).isEmpty());
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(QFileInfo::exists(h.config()));
    EXPECT_FALSE(QFileInfo::exists(h.data()));
    // The values held in memory must go too, not just the file they were read from.
    EXPECT_FALSE(persistence->prefs().contains(QStringLiteral("version")));
    // Nothing the program writes afterwards brings a folder back.
    EXPECT_ANY_THROW(persistence->prefs().setBool(QStringLiteral("welcome_completed"), true));
    EXPECT_FALSE(QFileInfo::exists(h.config()));

    // Folders that are not the program's own: refused, nothing deleted, no exit.
    UiServices other;
    other.persistence = settings.persistence;
    other.exitApp = [&exits] { ++exits; };
    const QStringList refused = runTask(resetAppData(other, settings.dir.path()));
    EXPECT_EQ(refused.size(), 2);
    // Still 1 from the first reset, since both services count into the same variable.
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(QFileInfo::exists(settings.persistence->prefs().filePath()));
}

TEST(NetworkLogLinesTest, FollowsTheLogLive)
{
    NetworkLogService log;
    NetworkLogLinesModel model;
    // Attached before the first update so that it watches every row change. Fatal mode aborts on a
    // broken model rule, such as a wrong row count after an insert signal.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.update(log.state());
    EXPECT_EQ(model.rowCount(), 0);

    // Updates after each line, as a live log would, so the rows arrive one at a time up to exactly
    // the capacity.
    for (std::size_t i = 0; i < kNetworkLogCapacity; ++i) {
        log.addLog(QStringLiteral("[UDP] line %1").arg(i));
        model.update(log.state());
    }
    ASSERT_EQ(model.rowCount(), int(kNetworkLogCapacity));
    EXPECT_EQ(model.index(0).data(NetworkLogLinesModel::TextRole).toString(),
        QStringLiteral("[UDP] line 0"));

    // Line 301: the oldest leaves the top, the newest comes at the bottom.
    log.addLog(QStringLiteral("[TCP] newest"));
    model.update(log.state());
    // The row count is the same before and after this update, so a model that only compared counts
    // would miss the change.
    ASSERT_EQ(model.rowCount(), int(kNetworkLogCapacity));
    EXPECT_EQ(model.index(0).data(NetworkLogLinesModel::TextRole).toString(),
        QStringLiteral("[UDP] line 1"));
    EXPECT_EQ(model.index(int(kNetworkLogCapacity) - 1).data(NetworkLogLinesModel::TextRole),
        QStringLiteral("[TCP] newest"));
    // The time comes from the clock, so only its form can be checked.
    EXPECT_TRUE(model.index(0)
                    .data(NetworkLogLinesModel::PrefixRole)
                    .toString()
                    .contains(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] $"))));

    log.clear();
    model.update(log.state());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(NetworkLogControllerTest, CopiesAndClears)
{
    NetworkLogService log;
    TestSettings settings(QByteArrayLiteral(
        R"({"version": 3, "welcome_completed": true, "password_hash": "5baa61e4c9b93f3f0682250b6cf8331b7ee68fd8"})"));
    UiServices services;
    services.networkLog = &log;
    services.settings = settings.settings.get();
    // The services hold plain pointers to the log and the settings. Both are declared earlier and
    // so outlive the harness.
    UiHarness harness(std::move(services));
    NetworkLogController &controller = harness.ui().facade<NetworkLogController>();
    EXPECT_TRUE(controller.isEmpty());

    // Written straight to the service: the controller has to notice the new lines without being
    // told.
    log.addLog(QStringLiteral("[UDP] one"));
    log.addLog(QStringLiteral("[UDP] two"));
    EXPECT_FALSE(controller.isEmpty());
    const QStringList lines = controller.logText().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("] [UDP] one")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral("] [UDP] two")));

    const QVariantList rows = controller.infoRows(900, 680);
    ASSERT_EQ(rows.size(), 8);
    for (const QVariant &row : rows)
        EXPECT_FALSE(row.toMap().value(QStringLiteral("value")).toString().contains(kHash));
    // Only the start is compared, because arguments given to the test program follow its path in
    // this row.
    EXPECT_TRUE(rows.at(4)
                    .toMap()
                    .value(QStringLiteral("value"))
                    .toString()
                    .startsWith(QCoreApplication::applicationFilePath()));

    controller.clearLog();
    EXPECT_TRUE(controller.isEmpty());
    // Clearing through the controller must empty the service itself, not just the view of it.
    EXPECT_TRUE(log.state()->empty());
}

} // namespace
