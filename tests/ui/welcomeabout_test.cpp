/*
 * Checks the number rules of the welcome carousel, the version and links of the About screen, and
 * where licence texts come from. The carousel rules are plain functions tested with tables. The
 * About controller runs in a harness and gets its version from a notifier the test drives. Licence
 * texts are read first from a temporary directory laid out like the system's package
 * documentation, then from the machine itself, so the last test depends on which packages are
 * installed.
 */
#include "core/state/statenotifier.h"
#include "tests/ui/support/uitestkit.h"
#include "ui/screens/about/aboutcontroller.h"
#include "ui/screens/about/licences.h"
#include "ui/screens/welcome/welcomerules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

// A version that arrives when the test says so.
struct VersionNotifier : StateNotifier<std::optional<QString>>
{
    // Starts with no version, which the controller must show as an empty string until setState
    // supplies one.
    VersionNotifier()
        : StateNotifier(std::nullopt)
    {
    }
    using StateNotifier::setState;
};

TEST(WelcomeRulesTest, CarouselGeometry)
{
    // A window 1000 px wide: a 500 px column, 440 px cards, neighbours in view.
    WelcomeCarouselGeometry g = welcomeCarouselGeometry(500, 1000);
    EXPECT_DOUBLE_EQ(g.cardWidth, 440);
    EXPECT_DOUBLE_EQ(g.viewportFraction, 0.44);
    // A window width of 0 cannot be divided by, so the fraction becomes 0.88, the card's share of
    // its column.
    g = welcomeCarouselGeometry(400, 0);
    EXPECT_DOUBLE_EQ(g.viewportFraction, 0.88);
    // The 440 px card is wider than this window; 440 / 300 would be about 1.47, so the fraction is
    // capped at 1.
    g = welcomeCarouselGeometry(500, 300);
    EXPECT_DOUBLE_EQ(g.viewportFraction, 1.0);

    EXPECT_DOUBLE_EQ(welcomeCardTextWidth(440), 380);
    // The text is 60 px narrower than the card, and 40 - 60 is held at 0 instead of going
    // negative.
    EXPECT_DOUBLE_EQ(welcomeCardTextWidth(40), 0);
    EXPECT_DOUBLE_EQ(welcomeCardHeight(32, 104.4), 313);
    // The bar adds 32 to the given height, rounds up and is at least 48: 28 gives 60, 10 would
    // give 42 and becomes 48, and 27.2 gives 59.2 and becomes 60.
    EXPECT_DOUBLE_EQ(welcomeBottomBarHeight(28), 60);
    EXPECT_DOUBLE_EQ(welcomeBottomBarHeight(10), 48);
    EXPECT_DOUBLE_EQ(welcomeBottomBarHeight(27.2), 60);
}

TEST(WelcomeRulesTest, MovesAndWheel)
{
    // -1 means no move: the target lies outside cards 0 to 2, is the current card, or a turn is
    // still running.
    const struct
    {
        int current, target;
        bool animating;
        int expected;
    } moves[] = {
        {0, 1, false, 1},
        {1, 2, false, 2},
        {2, 1, false, 1},
        {0, 1, true, -1}, // a second Next during the turn is ignored
        {2, 3, false, -1},
        {0, -1, false, -1},
        {1, 1, false, -1},
    };
    for (const auto &m : moves)
        EXPECT_EQ(welcomeMoveTarget(m.current, m.target, m.animating), m.expected)
            << m.current << "->" << m.target;

    // The delta with the larger magnitude decides, and a positive one goes forward: 120 across
    // against 30 down moves by the 120. No delta at all gives -1.
    const struct
    {
        int current;
        double dx, dy;
        int expected;
    } wheels[] = {
        {0, 0, 120, 1}, {1, 0, -120, 0}, {2, 0, 120, -1}, // down on the last card: nothing
        {2, 0, -120, 1}, {0, 0, 0, -1}, {0, 120, 30, 1}, {1, -120, 30, 0},
        {1, 60, -60, 0}, // equal: the vertical delta counts
    };
    for (const auto &w : wheels)
        EXPECT_EQ(welcomeWheelTarget(w.current, w.dx, w.dy), w.expected)
            << w.current << " " << w.dx << "," << w.dy;

    EXPECT_EQ(welcomeButtonKey(0), QStringLiteral("welcome.next"));
    EXPECT_EQ(welcomeButtonKey(1), QStringLiteral("welcome.next"));
    EXPECT_EQ(welcomeButtonKey(2), QStringLiteral("welcome.getStarted"));
}

TEST(AboutTest, VersionAndLinks)
{
    VersionNotifier version;
    // The services hold a pointer to the notifier, so it is declared before the harness and
    // outlives it.
    UiServices services;
    services.appVersion = &version;
    UiHarness harness(std::move(services));
    AboutController &about = harness.ui().facade<AboutController>();
    EXPECT_EQ(about.version(), QString());
    int changes = 0;
    QObject::connect(&about, &AboutController::versionChanged, [&changes] { ++changes; });
    version.setState(QStringLiteral("1.0.0"));
    EXPECT_EQ(about.version(), QStringLiteral("1.0.0"));
    // One new version must give exactly one signal.
    EXPECT_EQ(changes, 1);

    for (const QString &url : {about.websiteUrl(), about.termsUrl(), about.privacyUrl()})
        EXPECT_TRUE(url.startsWith(QStringLiteral("https://"))) << url.toStdString();
}

TEST(LicencesTest, TextsFromTheInstalledPackages)
{
    QTemporaryDir docs;
    const LicensedComponent small {
        QStringLiteral("Small"), QString(), QStringLiteral("MIT"), QStringLiteral("libsmall1")};
    const LicensedComponent big {
        QStringLiteral("Big"), QString(), QStringLiteral("BSL-1.0"), QStringLiteral("libbig-dev")};
    // No directory is made for this package, so its text has to come from the fall-back.
    const LicensedComponent gone {
        QStringLiteral("Gone"), QString(), QStringLiteral("OFL-1.1"), QStringLiteral("fonts-gone")};
    QDir().mkpath(docs.filePath(QStringLiteral("libsmall1")));
    QDir().mkpath(docs.filePath(QStringLiteral("libbig-dev")));
    QFile file(docs.filePath(QStringLiteral("libsmall1/copyright")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Format: copyright\nLicense: MIT\n");
    // Closing flushes QFile's buffer, so a reader opening the path afterwards gets the whole text.
    file.close();
    QFile bigFile(docs.filePath(QStringLiteral("libbig-dev/copyright")));
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    const QByteArray line(99, 'x');
    // Each pass writes 100 bytes, 99 letters and a line break, and the <= takes the file past the
    // limit: a limit of 1000 would give eleven passes and 1100 bytes.
    for (qsizetype written = 0; written <= kLicenceTextLimit; written += 100)
        bigFile.write(line + '\n');
    bigFile.close();

    EXPECT_EQ(licenceText(small, docs.path()), QStringLiteral("Format: copyright\nLicense: MIT\n"));
    const QString cut = licenceText(big, docs.path());
    // The extra 200 characters leave room for the notice added after the cut.
    EXPECT_LE(cut.size(), kLicenceTextLimit + 200);
    EXPECT_TRUE(cut.contains(QStringLiteral("xxx\n\n[…] The whole text: ")));
    // A missing file still gives a usable text: the licence name on the first line, and the
    // package named further on.
    const QString missing = licenceText(gone, docs.path());
    EXPECT_TRUE(missing.startsWith(QStringLiteral("OFL-1.1\n"))) << missing.toStdString();
    EXPECT_TRUE(missing.contains(QStringLiteral("fonts-gone")));
}

// The list must be true of this build: every component's package is installed on the
// machine that built it (scripts/bootstrap installs them), so each shows its real text.
TEST(LicencesTest, EveryComponentOfTheBuildIsInstalled)
{
    for (const LicensedComponent &component : licensedComponents()) {
        const QString path = QStringLiteral("/usr/share/doc/%1/copyright").arg(component.package);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        // The fall-back text opens with the licence name on its own line, as the test above shows,
        // so any other opening means the package's file was read.
        EXPECT_FALSE(licenceText(component).startsWith(component.licence + u'\n'))
            << component.name.toStdString();
    }
}

} // namespace
