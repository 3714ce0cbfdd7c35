#include "support/parceloprocess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace parcelo::e2e;
using namespace std::chrono_literals;

namespace {

// The console form of a FINE record, as "-v" prints it.
const QRegularExpression kFineLine(
    QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3,6} +\[FINE\] \[\w+\] )"),
    QRegularExpression::MultilineOption);

QJsonObject readPreferencesJson(const ParceloHome &home)
{
    return QJsonDocument::fromJson(home.readPreferences()).object();
}

TEST(StartupE2eTest, FirstStartMigratesTheStoreCreatesTheIdentityAndServes)
{
    ParceloHome home;
    ASSERT_TRUE(home.isValid());
    // A store of an earlier version on the former default port.
    ASSERT_TRUE(home.writePreferences(R"({"version": 2, "port": 49284, "alias": "Old Box"})"));
    NetworkNamespace netns;
    ASSERT_TRUE(netns.isValid());

    ParceloProcess parcelo({{QStringLiteral("-v")}, &home, &netns, {}});
    ASSERT_TRUE(parcelo.start());
    ASSERT_TRUE(parcelo.waitForOutput(QStringLiteral("Server started. (Port: 41284")))
        << qPrintable(parcelo.output());
    EXPECT_TRUE(parcelo.waitForOutput(QStringLiteral("Network port changed from 49284 to 41284")))
        << qPrintable(parcelo.output());
    // "-v" prints the start-up's finest records too.
    EXPECT_TRUE(kFineLine.match(parcelo.output()).hasMatch()) << qPrintable(parcelo.output());

    const QJsonObject prefs = readPreferencesJson(home);
    EXPECT_EQ(prefs.value(QStringLiteral("version")).toInt(), 3);
    EXPECT_EQ(prefs.value(QStringLiteral("port")).toInt(), 41284);
    EXPECT_EQ(prefs.value(QStringLiteral("alias")).toString(), QStringLiteral("Old Box"));
    EXPECT_FALSE(prefs.value(QStringLiteral("cert")).toString().isEmpty());
    EXPECT_EQ(prefs.value(QStringLiteral("fingerprint")).toString().size(), 40);
    // The private key is kept beside the preferences, never inside them.
    EXPECT_FALSE(prefs.contains(QStringLiteral("key")));
    EXPECT_TRUE(QDir(home.appSupportDir()).exists());

    // SIGTERM ends the process in order.
    parcelo.terminate();
    ASSERT_TRUE(parcelo.waitForFinished(10s));
    EXPECT_EQ(parcelo.exitCode(), 0) << qPrintable(parcelo.output());
}

TEST(StartupE2eTest, WithoutVerboseOnlyInfoAndAbove)
{
    ParceloHome home;
    NetworkNamespace netns;
    ASSERT_TRUE(netns.isValid());
    ParceloProcess parcelo({{}, &home, &netns, {}});
    ASSERT_TRUE(parcelo.start());
    ASSERT_TRUE(parcelo.waitForOutput(QStringLiteral("Server started.")))
        << qPrintable(parcelo.output());
    EXPECT_FALSE(kFineLine.match(parcelo.output()).hasMatch()) << qPrintable(parcelo.output());
    // A first start on an empty store: nothing was migrated, so no notice.
    EXPECT_FALSE(parcelo.output().contains(QStringLiteral("Network port changed")));
}

TEST(StartupE2eTest, WithoutADisplayItSaysItNeedsADesktopSessionAndEnds)
{
    ParceloHome home;
    NetworkNamespace netns;
    ASSERT_TRUE(netns.isValid());
    ParceloProcess::Options options {{}, &home, &netns, {}};
    options.removedEnvironment = {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
        QStringLiteral("WAYLAND_DISPLAY")};
    ParceloProcess parcelo(options);
    ASSERT_TRUE(parcelo.start());
    ASSERT_TRUE(parcelo.waitForFinished(10s)) << qPrintable(parcelo.output());
    EXPECT_EQ(parcelo.exitCode(), 1) << qPrintable(parcelo.output());
    EXPECT_EQ(parcelo.output().count(QStringLiteral("needs a desktop session")), 1)
        << qPrintable(parcelo.output());
    // Nothing was started: no server, no preferences written.
    EXPECT_FALSE(parcelo.output().contains(QStringLiteral("Server started")));
}

TEST(StartupE2eTest, SecondStartAsksTheRunningOneToShowAndEnds)
{
    ParceloHome home;
    NetworkNamespace netns;
    ASSERT_TRUE(netns.isValid());
    ParceloProcess first({{QStringLiteral("-v"), QStringLiteral("-startup")}, &home, &netns, {}});
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Server started.")))
        << qPrintable(first.output());
    EXPECT_FALSE(first.output().contains(QStringLiteral("[Shell] Show window")));

    // Same home: the preferences folder is the first one's, so this start is the second
    // one, asks the first to show itself and ends on its own.
    ParceloProcess second({{QStringLiteral("-v")}, &home, &netns, {}});
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(second.waitForFinished(30s)) << qPrintable(second.output());
    EXPECT_EQ(second.exitCode(), 0) << qPrintable(second.output());
    EXPECT_TRUE(second.output().contains(QStringLiteral("it was asked to show its window")))
        << qPrintable(second.output());
    EXPECT_FALSE(second.output().contains(QStringLiteral("[Shell]")))
        << qPrintable(second.output());
    EXPECT_FALSE(second.output().contains(QStringLiteral("Starting server")))
        << qPrintable(second.output());

    EXPECT_TRUE(first.waitForOutput(QStringLiteral("Asked to show the window")))
        << qPrintable(first.output());
    EXPECT_FALSE(first.hasEnded());
}

// Three starts on one preferences folder at the same moment (a double click, and one more):
// exactly one becomes the instance; the others end with 0 without serving or writing, so
// the running one's store is what stays.
TEST(StartupE2eTest, ConcurrentStartsOnOneFolderLeaveOneInstance)
{
    ParceloHome home;
    ASSERT_TRUE(home.writePreferences(R"({"version": 3, "welcome_completed": true})"));
    NetworkNamespace netns;
    ASSERT_TRUE(netns.isValid());
    std::vector<std::unique_ptr<ParceloProcess>> starts;
    for (int i = 0; i < 3; ++i) {
        starts.push_back(std::make_unique<ParceloProcess>(
            ParceloProcess::Options {{QStringLiteral("-v")}, &home, &netns, {}}));
    }
    for (const auto &start : starts)
        ASSERT_TRUE(start->start());

    // The others end by themselves, at the latest once their requests to show give up.
    const auto ended = [&] {
        return std::count_if(
            starts.begin(), starts.end(), [](const auto &p) { return p->hasEnded(); });
    };
    ASSERT_TRUE(parcelo::test::waitUntil([&] { return ended() == 2; }, 60s));
    ParceloProcess *instance = nullptr;
    for (const auto &start : starts) {
        if (!start->hasEnded()) {
            instance = start.get();
            continue;
        }
        EXPECT_EQ(start->exitCode(), 0) << qPrintable(start->output());
        EXPECT_TRUE(
            start->output().contains(QStringLiteral("Parcelo already runs on the preferences")))
            << qPrintable(start->output());
        EXPECT_FALSE(start->output().contains(QStringLiteral("Starting server")))
            << qPrintable(start->output());
    }
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->waitForOutput(QStringLiteral("Server started."), 60s))
        << qPrintable(instance->output());
    // The instance writes; nobody writes over it.
    const QByteArray whileRunning = home.readPreferences();
    EXPECT_FALSE(
        readPreferencesJson(home).value(QStringLiteral("fingerprint")).toString().isEmpty());
    EXPECT_EQ(ended(), 2) << "still one instance";
    instance->terminate();
    ASSERT_TRUE(instance->waitForFinished(10s));
    EXPECT_EQ(instance->exitCode(), 0) << qPrintable(instance->output());
    EXPECT_EQ(home.readPreferences(), whileRunning);
}

TEST(StartupE2eTest, CorruptStoreEndsWithAMessageAndLeavesTheFileAlone)
{
    ParceloHome home;
    const QByteArray corrupt = "{\"version\": 3, \"port\": 41284,,, not json";
    ASSERT_TRUE(home.writePreferences(corrupt));
    NetworkNamespace netns;
    ASSERT_TRUE(netns.isValid());

    ParceloProcess parcelo({{}, &home, &netns, {}});
    ASSERT_TRUE(parcelo.start());
    ASSERT_TRUE(parcelo.waitForFinished(20s)) << qPrintable(parcelo.output());
    EXPECT_NE(parcelo.exitCode(), 0);
    EXPECT_NE(parcelo.exitCode(), -1) << "crashed: " << qPrintable(parcelo.output());
    EXPECT_TRUE(parcelo.output().contains(home.preferencesFile())) << qPrintable(parcelo.output());
    EXPECT_EQ(home.readPreferences(), corrupt);
    EXPECT_FALSE(parcelo.output().contains(QStringLiteral("Starting server")));
}

} // namespace
