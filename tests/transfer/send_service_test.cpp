// The send service against scripted peer answers: the pre-upload negotiation with its
// prompts and refusals, the uploads with their results, and both kinds of cancel.
#include "core/json/jsonparse.h"
#include "core/log/networklogservice.h"
#include "core/persistence/preferencesstore.h"
#include "core/security/passwordhash.h"
#include "testutil.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/progress/wakelock.h"
#include "transfer/selection/selectedfilesservice.h"
#include "transfer/send/sendservice.h"
#include "transfer/send/sendui.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <deque>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace std::chrono_literals;

namespace {

// Forty characters long, like the fingerprint of 'd' characters in the receiver-cancel test, so
// that one is turned down for its content and not its length.
const QString kTargetFp = QString(40, u'c');

// Derives the failure kind from the status, so a scripted answer can't contradict itself: 200 to
// 299 is None, and the rest, such as 423, is Status with an error text. Without a body argument
// the body is an empty object, which is not the same as the null body that failure() sets.
PeerHttpResult answer(int status, Json body = Json::object())
{
    PeerHttpResult r;
    r.status = status;
    r.body = std::move(body);
    r.failure = status >= 200 && status < 300 ? PeerHttpFailure::None : PeerHttpFailure::Status;
    if (!r.ok())
        r.errorText = QStringLiteral("status");
    return r;
}

// For requests that end without an HTTP answer. The status keeps its default and the body is JSON
// null, so a test can tell the service only the failure kind and its text.
PeerHttpResult failure(PeerHttpFailure kind, const char *text)
{
    PeerHttpResult r;
    r.failure = kind;
    r.errorText = QString::fromLatin1(text);
    r.body = nullptr;
    return r;
}

// The shape of the scripted refusals: a status and a "message" in the body. The service reads that
// text too, for instance the file names in a 428.
PeerHttpResult message(int status, const char *text)
{
    return answer(status, Json {{"message", text}});
}

// Waits until the request's cancel handle fires.
QCoro::Task<PeerHttpResult> untilCancelled(PeerHttpRequest request)
{
    // Polls every 5 ms, so the event loop keeps running and the test can cancel meanwhile. The
    // token is dereferenced unchecked: a request held here has to carry one, and without a cancel
    // this loop doesn't end.
    while (!request.cancelToken->isCancelled())
        co_await QCoro::sleepFor(5ms);
    co_return failure(PeerHttpFailure::Cancelled, "Request cancelled");
}

// Answers the service's prompts from values set by the test and records what was asked. Its
// coroutines return without suspending, so a prompt adds no waiting of its own to a session.
class FakeSendUi : public SendUi
{
public:
    bool viewPresent = true;
    // Used up front to back, one per prompt. Once the queue is empty a prompt returns nullopt,
    // which the service takes as dismissed, so a test that sets nothing here gets a cancelled
    // upload on a 423.
    std::deque<std::optional<QString>> passwords;
    // Three states: true and false are real answers that go out in the next request, and nullopt
    // stands for a dismissed prompt.
    std::optional<bool> overwriteAnswer;
    // With the default of true, a second send to a busy device cancels the running session without
    // further setup.
    bool cancelConfirm = true;
    // The result sheet's answer. True asks for the selection to be cleared, which the service does
    // only if the selection hasn't changed since the send began.
    bool clearOnResult = true;
    QList<TransferNotice> notices;
    struct PasswordPrompt
    {
        QString device;
        bool first;
        bool pin;
    };
    QList<PasswordPrompt> passwordPrompts;
    QList<QStringList> overwritePrompts;
    int resultSheets = 0;
    // Start at -1, so a sheet that was never shown can't be mistaken for one that reported 0
    // files.
    int finishedShown = -1, failedShown = -1;

    bool isViewPresent() const override { return viewPresent; }
    void showNotice(TransferNotice notice) override { notices.append(notice); }
    QCoro::Task<bool> confirmCancelTransfer(QString, QString) override { co_return cancelConfirm; }
    QCoro::Task<std::optional<QString>> askPassword(QString device, bool first, bool pin) override
    {
        passwordPrompts.append({device, first, pin});
        std::optional<QString> next;
        if (!passwords.empty()) {
            next = passwords.front();
            passwords.pop_front();
        }
        co_return next;
    }
    QCoro::Task<std::optional<bool>> askOverwrite(QStringList names) override
    {
        overwritePrompts.append(names);
        co_return overwriteAnswer;
    }
    QCoro::Task<bool> showUploadResult(QString, int finished, int failed, qint64, qint64) override
    {
        ++resultSheets;
        finishedShown = finished;
        failedShown = failed;
        co_return clearOnResult;
    }
    void openAddFiles() override { }

    // Gives nullopt when no notice was shown, so the refusal table can expect silence in the same
    // column as a notice kind.
    std::optional<TransferNoticeKind> lastKind() const
    {
        return notices.isEmpty() ? std::nullopt : std::optional(notices.last().kind);
    }
};

// Stores just the latest state: two calls of enable() followed by one disable() read as released.
// The upload test uses it to see that the lock is let go at the end of a session.
class CountingWakeLock : public WakeLock
{
public:
    bool held = false;
    void enable() override { held = true; }
    void disable() override { held = false; }
};

// Joins a real SendService, with real favorites, progress, log and selection, to a scripted
// network. A session first goes through waitRequest, which records the body in preUploads, then
// through uploadRequest for each granted file. The ids the service made up are known only from the
// last recorded pre-upload, so grantAll() and fileNameOf() read them there. The lambdas capture
// this and read the fixture's fields when called, so a test can alter the script while a session
// is running.
class SendServiceTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        FavoriteDevice favorite;
        favorite.id = QStringLiteral("ourid");
        favorite.fingerprint = kTargetFp;
        favorite.ip = target.ip;
        favorite.port = target.port;
        // The two names show up in different places: the password prompt uses the edited "My
        // Studio", while the [STATS] line uses the device's own "Studio".
        favorite.alias = QStringLiteral("Studio");
        favorite.editedAlias = QStringLiteral("My Studio");
        // This is the id the pre-upload has to carry as its pairId. It differs from the favorite's
        // own id, so mixing up the two would fail the first upload test.
        favorite.pairId = QStringLiteral("theirid");
        // The favorite has to be stored before a send, because send() looks it up by fingerprint
        // and a session without a favorite offers pairing instead of uploading.
        test::runTask(favorites.addOrReplace(favorite));

        SendService::Dependencies d;
        d.favorites = &favorites;
        d.progress = &progress;
        d.networkLog = &log;
        d.selection = &selection;
        d.ui = &ui;
        // Returns the settings as they are at the time of the call, so a test can change them
        // between two sends on the same service.
        d.settings = [this] { return settings; };
        // Only counts the offer. No pairing takes place, so the favorite stays as SetUp() stored
        // it.
        d.requestPairing = [this](Device) -> QCoro::Task<> {
            ++pairingOffers;
            co_return;
        };
        // Decides how a refused connection is reported: requestError if the device still answers,
        // offline if it doesn't.
        d.recheckDevice = [this](Device) -> QCoro::Task<bool> { co_return stillThere; };
        d.pinPeer = [this](const Device &) { ++pins; };
        // Records the cancel messages meant for the receiver. They succeed at once, so telling the
        // receiver never holds up the end of a session.
        d.quickRequest = [this](PeerHttpRequest r) -> QCoro::Task<PeerHttpResult> {
            cancelRequests.push_back(r);
            co_return answer(200);
        };
        d.waitRequest = [this](PeerHttpRequest r) -> QCoro::Task<PeerHttpResult> {
            // The body may come as a JSON value or as encoded text, and both end up as JSON here.
            // Recording has to come before the answer is chosen, since grantAll() builds its
            // tokens from preUploads.back().
            preUploads.push_back(
                r.jsonBody ? *r.jsonBody : parseJson(r.jsonText.value(), QStringLiteral("body")));
            // Comes after the recording, so a test can wait for preUploads to fill and know that
            // the request is now pending.
            if (holdPreUpload)
                co_return co_await untilCancelled(std::move(r));
            PeerHttpResult next;
            // Queued answers go first, then scriptedGrant if set, then a grant for all files. Two
            // queued 423 answers therefore mean two refusals and a third request that succeeds.
            if (preUploadAnswers.empty()) {
                next = scriptedGrant ? scriptedGrant() : answer(200, grantAll());
            } else {
                next = preUploadAnswers.front();
                preUploadAnswers.pop_front();
            }
            // As the client gives a success to a request that asks for the answer's bytes.
            if (r.answerAsText && next.ok()) {
                // A null body leaves answerText unset. A string body is passed on as its raw
                // characters, without JSON quotes, and other values are encoded as JSON.
                if (!next.body.is_null())
                    next.answerText = next.body.is_string()
                        ? QByteArray::fromStdString(next.body.get<std::string>())
                        : encodeJson(next.body);
                // Leaves the bytes as the only source, so a caller that asked for text can't get
                // by on the parsed body.
                next.body = nullptr;
            }
            co_return next;
        };
        d.uploadRequest = [this](PeerHttpRequest r) -> QCoro::Task<PeerHttpResult> {
            const QUrlQuery query(r.url);
            QString fileId;
            for (const auto &[k, v] : r.query)
                if (k == QStringLiteral("fileId"))
                    fileId = v;
            uploads.append(fileId);
            // Reads the stream to its end, so the tests can compare the bytes that would have gone
            // out. A request without a stream is stored as empty content.
            uploadedBodies.insert(fileId, r.streamBody ? r.streamBody->readAll() : QByteArray());
            if (announceSent && r.onSent)
                r.onSent(); // the whole request is out; the answer takes its time
            ++inFlight;
            maxInFlight = std::max(maxInFlight, inFlight);
            // Keeps the upload open long enough for the other workers to start theirs. Without
            // this pause uploads could finish one by one and maxInFlight would say nothing about
            // how many run together.
            co_await QCoro::sleepFor(10ms);
            // The flag is read again on every turn, so a held upload goes on either when the test
            // clears holdUploads or when the service cancels the token.
            while (holdUploads && !r.cancelToken->isCancelled())
                co_await QCoro::sleepFor(5ms);
            // A cancel is checked before failingNames, so a cancelled upload is answered as
            // Cancelled even when its file was meant to fail.
            PeerHttpResult result = answer(200);
            if (r.cancelToken->isCancelled())
                result = failure(PeerHttpFailure::Cancelled, "Request cancelled");
            else if (failingNames.contains(fileNameOf(fileId)))
                result
                    = answer(500, Json {{"message", "Size mismatch"}, {"code", "SIZE_MISMATCH"}});
            // Success, failure and cancel all pass through here, so inFlight is back at 0 once the
            // last answer is given.
            --inFlight;
            co_return result;
        };
        // Together with the linux target this gives the fast profile, so up to four workers. The
        // tests on maxInFlight depend on it.
        d.thisIsDesktop = true;
        service = std::make_unique<SendService>(d);
    }

    // Sets the path and leaves the bytes alone, so the upload has to read the content from disk.
    // The file is closed before returning, which flushes it, and a second call with the same name
    // replaces the content.
    CrossFile diskFile(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        CrossFile file;
        file.name = name;
        file.size = content.size();
        file.path = path;
        return file;
    }

    // The sizes are 5, 3000 and 5 bytes. The total of 3010 bytes divided by 1024 is 2.94, which
    // the log shows as 2.9 KiB.
    QList<CrossFile> threeFiles()
    {
        return {diskFile(QStringLiteral("a.txt"), "alpha"),
            diskFile(QStringLiteral("b.bin"), QByteArray(3000, 'b')),
            diskFile(QStringLiteral("c.jpg"), "gamma")};
    }

    // The last pre-upload's files, each with a token.
    Json grantAll() const
    {
        // Needs at least one recorded pre-upload, since back() on an empty vector is undefined. An
        // id "x" gets the token "token-x".
        Json files = Json::object();
        for (const auto &[id, file] : preUploads.back()["files"].items())
            files[id] = "token-" + id;
        return Json {{"sessionId", "remote-session"}, {"files", files}};
    }

    // Turns an upload's file id back into its name, so tests can choose failing files by names
    // they know in advance. An id that isn't in the last pre-upload gives an empty string, which
    // matches no failing name.
    QString fileNameOf(const QString &id) const
    {
        for (const auto &[fid, file] : preUploads.back()["files"].items())
            if (QString::fromStdString(fid) == id)
                return QString::fromStdString(file["fileName"].get<std::string>());
        return {};
    }

    // Runs one whole session and returns when it has ended, so tests can check results straight
    // after. A test that has to act during a session starts the task itself and awaits it later.
    void send(QList<CrossFile> files)
    {
        test::runTask(service->startSession(favorites.findByFingerprint(kTargetFp), files, target));
    }

    // Holds the lines of all sends made in the test so far. Counting [STATS] lines therefore
    // covers earlier sessions too.
    QStringList logLines() const
    {
        QStringList out;
        for (const LogEntry &e : *log.state())
            out.append(e.log);
        return out;
    }
    QStringList statsLines() const { return logLines().filter(QStringLiteral("[STATS]")); }

    // Members are built in this order and destroyed in reverse: the directory has to exist before
    // prefs takes a path in it, and the wake lock before progress takes its address.
    QTemporaryDir dir;
    PreferencesStore prefs {dir.filePath(QStringLiteral("prefs.json"))};
    FavoriteDevicesService favorites {prefs};
    CountingWakeLock wakeLock;
    TransferProgressService progress {&wakeLock};
    NetworkLogService log;
    SelectedFilesService selection;
    FakeSendUi ui;
    SettingsState settings = [] {
        SettingsState s;
        // Turned off so that a finished upload ends in a notice. The test of the result sheet
        // switches it on.
        s.uploadInfo = false;
        return s;
    }();
    Device target {QStringLiteral("10.0.0.7"), 41284, kTargetFp, QStringLiteral("Studio"),
        std::nullopt, DeviceType::linux};
    // Declared after the collaborators it holds pointers to, so it is destroyed before them.
    std::unique_ptr<SendService> service;

    std::deque<PeerHttpResult> preUploadAnswers;
    std::function<PeerHttpResult()> scriptedGrant;
    std::vector<Json> preUploads;
    std::vector<PeerHttpRequest> cancelRequests;
    QStringList uploads;
    QHash<QString, QByteArray> uploadedBodies;
    // Matched against the names in the last pre-upload, not against ids, which the service has yet
    // to create when a test fills this set.
    QSet<QString> failingNames;
    bool holdPreUpload = false, holdUploads = false, stillThere = true, announceSent = false;
    int inFlight = 0, maxInFlight = 0, pairingOffers = 0, pins = 0;
};

TEST_F(SendServiceTest, UploadsEveryFileStreamedFromDiskAndReportsSuccess)
{
    send(threeFiles());
    EXPECT_EQ(uploads.size(), 3) << logLines().join(u'\n').toStdString();
    EXPECT_EQ(maxInFlight, 3); // never more workers than files
    QSet<QByteArray> bodies(uploadedBodies.cbegin(), uploadedBodies.cend());
    EXPECT_TRUE(bodies.contains(QByteArray("alpha")));
    EXPECT_TRUE(bodies.contains(QByteArray(3000, 'b')));
    EXPECT_TRUE(service->state()->isEmpty());
    EXPECT_TRUE(progress.state()->isEmpty());
    EXPECT_FALSE(wakeLock.held);
    ASSERT_EQ(statsLines().size(), 1);
    EXPECT_TRUE(statsLines().first().startsWith(
        QStringLiteral("[STATS] send finished with Studio: 2.9 KiB/2.9 KiB")));
    EXPECT_EQ(ui.lastKind(), TransferNoticeKind::uploadedTo);
    EXPECT_EQ(ui.notices.last().count, 3);
    EXPECT_EQ(logLines().last(), QStringLiteral("[TCP] Uploading finished successfully"));
    // The request always carries all four keys.
    const Json &first = preUploads.front();
    EXPECT_EQ(first["pairId"], "theirid");
    // The request spells this key with three s, so a tidied spelling here would no longer match.
    // The value is null, not left out, when no password has been entered.
    EXPECT_TRUE(first["passswordHash"].is_null());
    EXPECT_TRUE(first["overwriteFiles"].is_null());
}

TEST_F(SendServiceTest, AWrongPasswordIsAskedAgainWithTheSameFiles)
{
    // Two refusals use up the queue, and the third pre-upload then falls through to the default
    // grant. That makes three pre-uploads and one set of three uploads.
    preUploadAnswers = {message(423, "PIN required"), message(423, "PIN required")};
    ui.passwords = {QStringLiteral("1111"), QStringLiteral("4242")};
    send(threeFiles());

    ASSERT_EQ(ui.passwordPrompts.size(), 2);
    EXPECT_TRUE(ui.passwordPrompts[0].first);
    EXPECT_FALSE(ui.passwordPrompts[1].first);
    EXPECT_TRUE(ui.passwordPrompts[0].pin);
    EXPECT_EQ(ui.passwordPrompts[0].device, QStringLiteral("My Studio"));
    ASSERT_EQ(preUploads.size(), 3u);
    // What goes out is the hash of the typed text. A new attempt replaces the hash of the one
    // before it.
    EXPECT_EQ(preUploads[1]["passswordHash"], hashPassword(QStringLiteral("1111")).toStdString());
    EXPECT_EQ(preUploads[2]["passswordHash"], hashPassword(QStringLiteral("4242")).toStdString());
    // The keys of "files" are the file ids, so equality shows that a repeated request keeps the
    // ids as well as the files.
    EXPECT_EQ(preUploads[0]["files"], preUploads[2]["files"]);
    EXPECT_TRUE(logLines().contains(QStringLiteral("[423] PIN required")));
    EXPECT_EQ(uploads.size(), 3);
}

TEST_F(SendServiceTest, OverwriteAnswerIsSentAndTheSettingAsksUpFront)
{
    // The message of a 428 lists the clashing names, one per line. Its two lines become the two
    // names in the prompt.
    preUploadAnswers = {message(428, "a.txt\nc.jpg")};
    // False is an answer, not a dismissal, so the pre-upload is sent again with overwriteFiles set
    // to false.
    ui.overwriteAnswer = false;
    send(threeFiles());
    ASSERT_EQ(ui.overwritePrompts.size(), 1);
    EXPECT_EQ(
        ui.overwritePrompts[0], (QStringList {QStringLiteral("a.txt"), QStringLiteral("c.jpg")}));
    EXPECT_EQ(preUploads[1]["overwriteFiles"], false);

    // Emptied so that index 0 is the first request of the second send. With the setting on, that
    // request already says true.
    preUploads.clear();
    settings.overwriteExisting = true;
    send(threeFiles());
    EXPECT_EQ(preUploads[0]["overwriteFiles"], true);
}

TEST_F(SendServiceTest, RefusalsEndTheSessionWithOneNoticeAndNoStats)
{
    struct Case
    {
        const char *name;
        PeerHttpResult answer;
        bool deviceAnswersRecheck;
        std::optional<TransferNoticeKind> notice;
    };
    // No password or overwrite answer is set, so both prompts count as dismissed. The two refused
    // rows differ only in whether the device answers the recheck. The last three rows are
    // successes that bring no usable tokens, and these end without a notice.
    const std::vector<Case> cases {
        {"locked, prompt dismissed", message(423, "Password required"), true,
            TransferNoticeKind::uploadCanceled},
        {"clash, prompt dismissed", message(428, "a.txt"), true,
            TransferNoticeKind::uploadCanceled},
        {"not allowed", message(403, "No permission to upload"), true,
            TransferNoticeKind::uploadNotAllowed},
        {"busy", message(409, "Blocked by another session"), true, TransferNoticeKind::busy},
        {"rate limited", message(429, "Too many requests"), true, TransferNoticeKind::requestError},
        {"refused, still there", failure(PeerHttpFailure::Connection, "Connection refused"), true,
            TransferNoticeKind::requestError},
        {"refused, gone", failure(PeerHttpFailure::Connection, "Connection refused"), false,
            TransferNoticeKind::offline},
        {"no tokens", answer(204, nullptr), true, std::nullopt},
        {"empty grant", answer(200, Json {{"sessionId", "s"}, {"files", Json::object()}}), true,
            std::nullopt},
        {"undecodable", answer(200, Json {{"files", 3}}), true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier case's notice has to go, or lastKind() would still report it in the rows
        // that expect none.
        ui.notices.clear();
        uploads.clear();
        preUploadAnswers = {c.answer};
        stillThere = c.deviceAnswersRecheck;
        send(threeFiles());
        EXPECT_EQ(ui.lastKind(), c.notice);
        EXPECT_LE(ui.notices.size(), 1);
        EXPECT_TRUE(uploads.isEmpty());
        EXPECT_TRUE(service->state()->isEmpty());
        // The log isn't cleared between cases, so this also covers all the rows before.
        EXPECT_TRUE(statsLines().isEmpty());
    }
    EXPECT_EQ(ui.notices.size(), 0);
}

TEST_F(SendServiceTest, UnpairedAnswerOffersPairingAfterTheNotice)
{
    preUploadAnswers = {message(401, "Unpaired devices")};
    send(threeFiles());
    EXPECT_EQ(ui.lastKind(), TransferNoticeKind::notPaired);
    // The offer isn't part of the awaited session: send() has returned and the count is still 0.
    // The event loop has to run on before it turns 1, so the notice comes first.
    EXPECT_EQ(pairingOffers, 0);
    EXPECT_TRUE(test::waitUntil([&] { return pairingOffers == 1; }, 5s));
}

TEST_F(SendServiceTest, UnpairedOrEmptySelectionNeverSends)
{
    // Without a favorite the offer is made within the session itself, so it is already counted
    // when the task ends, unlike after a 401 answer.
    test::runTask(service->startSession(std::nullopt, threeFiles(), target));
    EXPECT_EQ(pairingOffers, 1);
    send({});
    EXPECT_EQ(ui.lastKind(), TransferNoticeKind::noFilesSelected);
    EXPECT_TRUE(preUploads.empty());
}

TEST_F(SendServiceTest, FilesWithoutTokenAreSkipped)
{
    // Has to be a function, because the ids exist only once the pre-upload has been recorded. It
    // grants a token to the first id and leaves the other two files without one.
    scriptedGrant = [this] {
        const std::string firstId = preUploads.back()["files"].begin().key();
        return answer(200, Json {{"sessionId", "r"}, {"files", Json {{firstId, "tok"}}}});
    };
    // The session's entry is gone from the progress map once send() returns, so the total has to
    // be caught by a listener while the upload runs.
    std::optional<qint64> registeredTotal;
    progress.addListener([&](const auto &, const TransferProgressMap &next) {
        // The map is empty again at the end of the session, and cbegin() of an empty map must not
        // be dereferenced.
        if (!next->isEmpty())
            registeredTotal = next->cbegin()->totalBytes;
    });
    send(threeFiles());
    EXPECT_EQ(uploads.size(), 1);
    // The total is the size of the granted file alone, not the 3010 bytes of all three, so
    // progress can reach its end although two files are skipped.
    EXPECT_EQ(registeredTotal, 5); // "alpha" only
    ASSERT_EQ(statsLines().size(), 1);
    EXPECT_TRUE(statsLines().first().contains(QStringLiteral("1 ok, 0 failed, 2 skipped")));
}

TEST_F(SendServiceTest, AFailedFileEndsWithErrors)
{
    failingNames = {QStringLiteral("b.bin")};
    send(threeFiles());
    ASSERT_EQ(statsLines().size(), 1);
    EXPECT_TRUE(
        statsLines().first().startsWith(QStringLiteral("[STATS] send finished-with-errors")));
    EXPECT_TRUE(statsLines().first().contains(QStringLiteral("2 ok, 1 failed, 0 skipped")));
    EXPECT_EQ(ui.lastKind(), TransferNoticeKind::failedToUploadTo);
    // On this notice the count is the number of failed files. On uploadedTo it is the number sent.
    EXPECT_EQ(ui.notices.last().count, 1);
    EXPECT_TRUE(logLines().contains(
        QStringLiteral("[TCP] Error while uploading b.bin: [500/SIZE_MISMATCH] Size mismatch")));
    EXPECT_EQ(logLines().last(), QStringLiteral("[TCP] Uploading finished with errors"));
}

// A worker's next request goes out once its last one has gone out whole, while that one's
// answer is still on its way: two unanswered requests per worker at most. A failure in the
// window still counts, and the session ends only after the last answer.
TEST_F(SendServiceTest, AWorkerSendsItsNextFileWhileTheLastAnswerIsOnItsWay)
{
    QList<CrossFile> files;
    // Twenty files are well over the eight requests that can be open at once, so the limit is
    // reached and the workers have to take further files. The sizes run from 100 to 119 bytes.
    for (int i = 0; i < 20; ++i)
        files.append(diskFile(QStringLiteral("f%1.bin").arg(i), QByteArray(100 + i, 'x')));
    failingNames = {QStringLiteral("f13.bin")};
    // Makes each upload call onSent before its answer is due. In the other tests a worker has just
    // one request open.
    announceSent = true;
    send(files);

    EXPECT_EQ(uploads.size(), 20);
    EXPECT_EQ(QSet<QString>(uploads.cbegin(), uploads.cend()).size(), 20); // each file once
    EXPECT_EQ(maxInFlight, 8); // four workers, two each
    // The session has waited for the answers still under way, so none arrives after its end. The
    // 19 ok and 1 failed below add up to all 20 files.
    EXPECT_EQ(inFlight, 0);
    ASSERT_EQ(statsLines().size(), 1);
    EXPECT_TRUE(
        statsLines().first().startsWith(QStringLiteral("[STATS] send finished-with-errors")));
    EXPECT_TRUE(statsLines().first().contains(QStringLiteral("19 ok, 1 failed, 0 skipped")));
    EXPECT_EQ(logLines().last(), QStringLiteral("[TCP] Uploading finished with errors"));
    EXPECT_TRUE(service->state()->isEmpty());
}

TEST_F(SendServiceTest, CancelWhileWaitingAbortsThePreUpload)
{
    holdPreUpload = true;
    // The task starts running at once but isn't awaited yet. It stops at the held pre-upload,
    // which leaves the test free to act on a session that is waiting.
    auto running
        = service->startSession(favorites.findByFingerprint(kTargetFp), threeFiles(), target);
    ASSERT_TRUE(test::waitUntil([&] { return !preUploads.empty(); }));
    ASSERT_EQ(service->busyFingerprints(), QSet<QString> {kTargetFp});

    // A second tap on the same device offers to cancel it.
    send(threeFiles());
    // The first task has to run to its end before the checks. The cancel only fires its token, and
    // the session still has to notice it and clean up.
    test::runTask(std::move(running));

    EXPECT_TRUE(service->state()->isEmpty());
    ASSERT_EQ(statsLines().size(), 1);
    EXPECT_TRUE(statsLines().first().startsWith(
        QStringLiteral("[STATS] send canceled-by-sender with Studio")));
    // The receiver is told even though it hasn't granted a session yet.
    ASSERT_EQ(cancelRequests.size(), 1u);
    EXPECT_TRUE(cancelRequests[0].query.empty()); // no receiver session yet
    EXPECT_EQ(ui.lastKind(), TransferNoticeKind::requestError);
    // The second tap only cancelled the first session and sent no pre-upload of its own.
    EXPECT_EQ(preUploads.size(), 1u);
}

TEST_F(SendServiceTest, ReceiverCancelStopsTheWorkersWithoutFailures)
{
    // Keeps the uploads open until their tokens are cancelled, so the session can't finish by
    // itself before the receiver's cancel arrives.
    holdUploads = true;
    auto running
        = service->startSession(favorites.findByFingerprint(kTargetFp), threeFiles(), target);
    ASSERT_TRUE(test::waitUntil([&] { return !uploads.isEmpty(); }));

    // Session id, address and fingerprint all have to match. This call has a wrong address and the
    // next a wrong fingerprint, and neither may stop the session.
    EXPECT_FALSE(service->cancelByReceiver(
        QStringLiteral("remote-session"), QStringLiteral("10.0.0.9"), kTargetFp));
    EXPECT_FALSE(
        service->cancelByReceiver(QStringLiteral("remote-session"), target.ip, QString(40, u'd')));
    EXPECT_TRUE(service->cancelByReceiver(QStringLiteral("remote-session"), target.ip, kTargetFp));
    test::runTask(std::move(running));

    EXPECT_TRUE(service->state()->isEmpty());
    ASSERT_EQ(statsLines().size(), 1);
    EXPECT_TRUE(
        statsLines().first().startsWith(QStringLiteral("[STATS] send canceled with Studio")));
    // Uploads cut short by the cancel don't count as failed and log no error line, although each
    // of them got a Cancelled result.
    EXPECT_TRUE(statsLines().first().contains(QStringLiteral(" 0 failed")));
    EXPECT_TRUE(logLines().filter(QStringLiteral("Error while uploading")).isEmpty());
    EXPECT_TRUE(logLines().contains(QStringLiteral("[TCP] Uploading was canceled")));
    EXPECT_EQ(ui.lastKind(), TransferNoticeKind::canceledByReceiver);
}

TEST_F(SendServiceTest, ResultSheetClearsOnlyTheUnchangedSelection)
{
    settings.uploadInfo = true;
    const auto files = threeFiles();
    // The files are already CrossFile objects, so the converter hands them back unchanged.
    test::runTask(selection.addFiles<CrossFile>(
        files, [](CrossFile f) -> QCoro::Task<CrossFile> { co_return f; }));
    test::runTask(service->sendToDevice(target));
    EXPECT_EQ(ui.resultSheets, 1);
    EXPECT_EQ(ui.finishedShown, 3);
    EXPECT_TRUE(selection.files().isEmpty());

    test::runTask(selection.addFiles<CrossFile>(
        files, [](CrossFile f) -> QCoro::Task<CrossFile> { co_return f; }));
    // Holds the second session open, so the removal below comes before its result sheet. The sheet
    // again answers true, but the selection has changed, so the remaining two of three files stay.
    holdUploads = true;
    auto running = service->sendToDevice(target);
    ASSERT_TRUE(test::waitUntil([&] { return !uploads.isEmpty(); }));
    selection.removeFile(0);
    holdUploads = false;
    test::runTask(std::move(running));
    EXPECT_EQ(ui.resultSheets, 2);
    EXPECT_EQ(selection.files().size(), 2);
}

TEST(SendingFile, OnlyALoneTextFileCarriesItsTextAsPreview)
{
    CrossFile text;
    text.name = QStringLiteral("note.txt");
    text.fileType = FileType::text;
    text.bytes = QByteArray("hello");
    EXPECT_EQ(SendService::toSendingFile(text, true).file.preview, QStringLiteral("hello"));
    EXPECT_EQ(SendService::toSendingFile(text, false).file.preview, std::nullopt);
    EXPECT_EQ(SendService::toSendingFile(text, true).file.id.size(), 32);
    // These two bytes are not valid UTF-8. The preview has to be text, so the call throws instead
    // of sending a damaged one.
    text.bytes = QByteArray("\xff\xfe");
    EXPECT_THROW(SendService::toSendingFile(text, true), std::runtime_error);
}

} // namespace
