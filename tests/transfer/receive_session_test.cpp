// The receive session's ends without a network: inactivity on a virtual clock,
// the receiver's cancel and dismissal, and the sweep of temporary upload files.
#include "core/log/networklogservice.h"
#include "core/persistence/preferencesstore.h"
#include "fakeclock.h"
#include "net/server/serverservice.h"
#include "testutil.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/receivecontroller.h"
#include "transfer/receive/receivepaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace std::chrono_literals;

namespace {

// Drives a ReceiveController through the ways a receive session can end, with outside effects
// replaced by members: a fake clock, lists that collect cancel requests and pinned fingerprints,
// and a temporary folder. The ServerState held by the server is the shared state: startSession
// places a session in it, the controller removes it, and current() shows whether it is still
// there. Log lines, progress, history and the folder's contents then tell one end from another. A
// ServerState has to be published before startSession runs, because that helper dereferences the
// current one.
class ReceiveSession : public ::testing::Test
{
protected:
    ReceiveSession()
    {
        receiveDir = dir.filePath(QStringLiteral("received"));
        QDir().mkpath(receiveDir);
        ReceiveController::Dependencies deps;
        deps.context = &server.context();
        deps.history = &history;
        deps.progress = &progress;
        deps.networkLog = &networkLog;
        deps.destinationDirectory = receiveDir;
        deps.clock = &clock;
        deps.pinPeer = [this](const Device &sender) { pinned << sender.fingerprint; };
        deps.quickRequest = [this](PeerHttpRequest request) -> QCoro::Task<PeerHttpResult> {
            told << request.url.host() + u' ' + request.query.at(0).second;
            EXPECT_EQ(request.url.path(), QStringLiteral("/velkor/remote/cancel"));
            EXPECT_EQ(request.expectedFingerprint, QStringLiteral("fp"));
            co_return PeerHttpResult {};
        };
        controller = std::make_unique<ReceiveController>(deps);
        // A running server's state without a socket: the controller only reads and replaces it.
        server.context().updateState(
            [](const std::optional<ServerState> &) { return ServerState {}; });
    }

    // Sets up a session in mid-transfer, with one file of 10 bytes in status sending. The session
    // is in the server state before touchSession is called, so the controller can find it there.
    ReceiveSessionState startSession(const QString &id)
    {
        ReceiveSessionState session;
        session.sessionId = id;
        session.sender = Device {
            QStringLiteral("10.0.0.2"), 41284, QStringLiteral("fp"), QStringLiteral("Laptop")};
        session.destinationDirectory = receiveDir;
        ReceivingFile file;
        file.file = FileDto {QStringLiteral("f1"), QStringLiteral("a.txt"), 10};
        file.status = FileStatus::sending;
        file.path = receiveDir + QStringLiteral("/a.txt");
        session.files.insert(QStringLiteral("f1"), file);
        // The returned value replaces the whole state, so the updater copies the current one and
        // changes only the session.
        server.context().updateState([&](const std::optional<ServerState> &s) {
            ServerState next = *s;
            next.session = session;
            return std::optional<ServerState>(next);
        });
        // The size matches the FileDto above; the cancel test expects it as the total in "0 B/10
        // B".
        progress.setFileSizes(id, {{QStringLiteral("f1"), 10}});
        controller->touchSession(id);
        return session;
    }

    // Gives nullopt both when there is no server state and when the state holds no session.
    std::optional<ReceiveSessionState> current() const
    {
        return server.state() ? server.state()->session : std::nullopt;
    }
    bool logHas(const QString &prefix) const
    {
        const QStringList lines = logLines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); });
    }
    QStringList logLines() const
    {
        QStringList out;
        for (const LogEntry &e : *networkLog.state())
            out << e.log;
        return out;
    }
    // Matches statistics of any outcome, so false means that none were written since the fixture
    // was built.
    bool hasStats() const
    {
        const QStringList lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
            [](const QString &l) { return l.startsWith(QStringLiteral("[STATS]")); });
    }
    // Creates an empty file that is closed again on return. The session id is part of what picks
    // the path, so two sessions can each leave a file for the same target. A failed ASSERT_TRUE
    // leaves only this helper, and the calling test goes on.
    void leaveTempFile(const QString &sessionId, const QString &target = QStringLiteral("a.txt"))
    {
        QFile f(tempUploadPath(receiveDir + u'/' + target, sessionId));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Hidden is needed because names that start with a dot would otherwise be left out on Unix.
    QStringList entries() const { return QDir(receiveDir).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    QString receiveDir;
    test::FakeClock clock;
    QStringList told;
    QStringList pinned;
    NetworkLogService networkLog;
    PreferencesStore prefs {dir.filePath(QStringLiteral("preferences.json"))};
    // The path is spelled out again because receiveDir is still empty when this initializer runs;
    // the constructor body fills it later.
    ReceiveHistoryService history {prefs, dir.filePath(QStringLiteral("received"))};
    TransferProgressService progress;
    ServerService server {ServerService::Dependencies {}};
    // Declared last, so it is destroyed first, while the services and the clock it points to still
    // exist.
    std::unique_ptr<ReceiveController> controller;
};

TEST_F(ReceiveSession, AnIdleSessionIsCancelledAfterTheLimitWithoutStats)
{
    const QString sid(32, u'a');
    startSession(sid);
    leaveTempFile(sid);
    EXPECT_TRUE(controller->isWatching());

    // One millisecond short of 120 s the session must survive. After the touch the count starts
    // anew: 100 s is still fine, and 100 s + 20 s = 120 s ends it, so reaching the limit exactly
    // is enough.
    clock.advance(119s + 999ms);
    controller->checkInactivity();
    ASSERT_TRUE(current()) << "still within the limit";
    controller->touchSession(sid); // activity restarts the limit
    clock.advance(100s);
    controller->checkInactivity();
    ASSERT_TRUE(current());

    clock.advance(20s);
    controller->checkInactivity();
    // The end may complete after checkInactivity returns, so the test polls for it.
    ASSERT_TRUE(test::waitUntil([&] { return !current(); }));
    EXPECT_TRUE(
        logLines().contains(u"[TCP] Receive session " + sid + u" timed out after inactivity"));
    EXPECT_FALSE(hasStats()) << "an inactivity end writes no statistics";
    EXPECT_TRUE(told.isEmpty()) << "nor tells the sender";
    EXPECT_FALSE(controller->isWatching());
    EXPECT_TRUE(progress.state()->isEmpty());
    EXPECT_TRUE(entries().isEmpty());
}

// The session is removed without the controller's help and the clock is not advanced, so the watch
// has to stop because the session is missing, not because of a timeout.
TEST_F(ReceiveSession, TheWatchStopsWhenItsSessionIsGone)
{
    startSession(QString(32, u'b'));
    server.context().updateState([](const std::optional<ServerState> &s) {
        ServerState next = *s;
        next.session.reset();
        return std::optional<ServerState>(next);
    });
    controller->checkInactivity();
    EXPECT_FALSE(controller->isWatching());
}

TEST_F(ReceiveSession, ReceiverCancelTellsTheSenderAndSweepsTwice)
{
    const QString sid(32, u'c');
    startSession(sid);
    leaveTempFile(sid);
    leaveTempFile(QString(32, u'd')); // another session's file stays
    // Belongs to neither session, so the sweep has to leave it even though it is a hidden
    // .uploading file for the same target name.
    const QString stranger = QStringLiteral(".a.txt.unrelated.uploading");
    QFile(receiveDir + u'/' + stranger).open(QIODevice::WriteOnly);

    test::runTask(controller->cancelAndNotifySender());
    EXPECT_FALSE(current());
    EXPECT_EQ(told, QStringList {u"10.0.0.2 " + sid});
    EXPECT_EQ(pinned, QStringList {QStringLiteral("fp")}) << "pinned before it is told";
    // The unfinished file counts as neither ok nor failed.
    EXPECT_TRUE(logHas(QStringLiteral(
        "[STATS] receive canceled-by-receiver with Laptop: 0 B/10 B transferred, 0 ok, 0 failed")));
    // Left over are the file of session "ddd…" and the unrelated one.
    EXPECT_EQ(entries().size(), 2);
    EXPECT_TRUE(entries().contains(stranger));

    // A writer still closing its file after the end: the second sweep removes it.
    leaveTempFile(sid);
    EXPECT_EQ(entries().size(), 3);
    // The fake clock stands still here, so the second sweep must arrive within 5 s of real time.
    EXPECT_TRUE(test::waitUntil([&] { return entries().size() == 2; }, 5s));

    // Nothing left to cancel: the sender is not contacted again and no statistics follow.
    const qsizetype lines = logLines().size();
    test::runTask(controller->cancelAndNotifySender());
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(logLines().size(), lines);
}

TEST_F(ReceiveSession, DismissEndsTheSessionQuietlyAndWritesTheHistory)
{
    const QString sid(32, u'e');
    startSession(sid);
    test::runTask(history.addEntry(HistoryEntryInput {QStringLiteral("a.txt"), FileType::text, 1}));
    // Makes sure that there is something unsaved; otherwise the same check after the dismissal
    // would prove nothing.
    ASSERT_TRUE(history.hasPendingSave());
    test::runTask(controller->dismissSession());
    EXPECT_FALSE(current());
    EXPECT_FALSE(history.hasPendingSave());
    EXPECT_FALSE(hasStats());
    EXPECT_TRUE(told.isEmpty());
    // Nothing is left to end.
    EXPECT_EQ(test::runTask(controller->endSession(std::nullopt)), std::nullopt);
}

TEST_F(ReceiveSession, SessionStepsRunOneAfterAnother)
{
    // Two ends queued together: only the first finds the session.
    startSession(QString(32, u'f'));
    // Both tasks are created before either is awaited, so the second call arrives without waiting
    // for the first one's result. The first yields a value and the second an empty result.
    auto first = controller->endSession(QString(32, u'f'));
    auto second = controller->endSession(QString(32, u'f'));
    EXPECT_TRUE(test::runTask(std::move(first)));
    EXPECT_FALSE(test::runTask(std::move(second)));
}

} // namespace
