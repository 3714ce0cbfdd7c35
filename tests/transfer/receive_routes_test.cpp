// The receive routes on the real server (127.0.0.1 inside the test's network namespace),
// driven by curl presenting a client certificate that is stored as a paired device.
#include "core/log/networklogservice.h"
#include "core/persistence/preferencesstore.h"
#include "core/records/favoritedevice.h"
#include "core/records/filedto.h"
#include "core/security/identity.h"
#include "core/security/passwordhash.h"
#include "net/server/forwardingroutehandler.h"
#include "net/server/serverservice.h"
#include "testutil.h"
#include "tools.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/leftoversweep.h"
#include "transfer/receive/receivecontroller.h"
#include "transfer/receive/receiveui.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/mount.h>
#include <unistd.h>

using namespace parcelo;
using nlohmann::ordered_json;

namespace {

QString certPath(const char *name)
{
    return QStringLiteral(PARCELO_TEST_DATA "/certs/") + QString::fromLatin1(name);
}

// A missing file reads as empty, so tests that expect an empty file must check the folder listing
// too.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The key and the certificate are stored as PEM bodies, while the fingerprint is computed from the
// complete PEM text.
StoredSecurityContext serverIdentity()
{
    const QString certPem = QString::fromLatin1(readFile(certPath("server.crt")));
    return StoredSecurityContext {pemBody(QString::fromLatin1(readFile(certPath("server.key")))),
        pemBody(certPem), certificateFingerprint(certPem)};
}

// Read during static initialisation, before any test runs. The trim removes a line end that would
// keep the value from equalling a computed fingerprint.
const QString kClientFingerprint = QString::fromLatin1(readFile(certPath("client.sha1")).trimmed());
// Sent as "pairId" in requests, and matched against the stored device's id, not against its own
// pairId field, which holds another value in sender().
constexpr char kPairId[] = "5f0c1e2a8b9d11ef9a3f0242ac120002";

// Port 0 lets the kernel pick one. The probe closes when it goes out of scope, which frees the
// port for the server to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Records the controller's calls to the user interface as short strings. The list isn't cleared by
// SetUp, so it grows over repeated set-ups within one test.
struct FakeUi : ReceiveUi
{
    QStringList events;
    void showUploadStarted(const QString &device) override { events << u"started " + device; }
    void showUploadCanceled(const QString &alias) override { events << u"canceled " + alias; }
    void showFilesReceived(const QString &alias, int count) override
    {
        events << u"received " + alias + u' ' + QString::number(count);
    }
    void bringWindowForward() override { events << QStringLiteral("window"); }
};

// One curl result. The status is 0 when no HTTP answer came, and the body is a discarded JSON
// value when the text isn't JSON; raw keeps the exact bytes.
struct Answer
{
    int status = 0;
    ordered_json body;
    QByteArray raw;
};

struct OfferedFile
{
    std::string id;
    std::string name;
    qint64 size;
};

// Builds the file list a sender offers. The map key and the "id" inside each entry are the same;
// the three optional arguments cover the variations the tests need.
ordered_json preUploadBody(const std::vector<OfferedFile> &files,
    std::optional<bool> overwrite = std::nullopt, std::optional<std::string> hash = std::nullopt,
    std::string pairId = kPairId)
{
    // Starts as an object so that an empty list is sent as {} and not as null. The "no files" case
    // depends on that to get past the check for a malformed body.
    ordered_json map = ordered_json::object();
    for (const OfferedFile &f : files)
        map[f.id]
            = {{"id", f.id}, {"fileName", f.name}, {"size", f.size}, {"fileType", "text/plain"}};
    ordered_json body = {{"pairId", pairId}, {"files", map}};
    // This and the next option are sent as an explicit null when unset, so the keys are present in
    // each request built here.
    body["passswordHash"] = hash ? ordered_json(*hash) : ordered_json(nullptr);
    body["overwriteFiles"] = overwrite ? ordered_json(*overwrite) : ordered_json(nullptr);
    return body;
}

QByteArray bytesOf(qint64 size, char fill = 'x')
{
    return QByteArray(size, fill);
}

// Runs a real server with the real services behind it; only the user interface is faked. SetUp can
// be called again after TearDown within one test, which the case tables use to give each case a
// new server.
class ReceiveRoutes : public ::testing::Test
{
public: // the case tables arrange the fixture through lambdas
    void SetUp() override
    {
        ASSERT_TRUE(test::hasTools({QStringLiteral("curl")}));
        ASSERT_TRUE(dir.isValid());
        // Resets what an earlier case may have changed, since repeated set-ups work on the same
        // fixture object.
        discoverable = true;
        settings = SettingsState {};
        // The disk-full fixture puts its own mount here; otherwise the folder lies inside the
        // temporary folder, beside the preferences.
        receiveDir = receiveDirOverride.isEmpty() ? dir.filePath(QStringLiteral("received"))
                                                  : receiveDirOverride;
        QDir().mkpath(receiveDir);
        prefs
            = std::make_unique<PreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
        // The preferences file outlives a repeated SetUp, so stored devices and history from the
        // previous case have to go.
        prefs->clear();
        favorites = std::make_unique<FavoriteDevicesService>(*prefs);
        history = std::make_unique<ReceiveHistoryService>(*prefs, receiveDir);
        progress = std::make_unique<TransferProgressService>();

        ServerService::Dependencies deps;
        deps.identity = serverIdentity;
        // The server reads these fixed settings. The fixture's own settings field reaches only the
        // controller, so a case that sets a password doesn't alter the server's.
        deps.settings = [] {
            SettingsState s;
            s.mdnsScan = false;
            return s;
        };
        deps.deviceInfo = DeviceInfo {DeviceType::linux, QStringLiteral("Linux")};
        deps.networkLog = &networkLog;
        deps.bindAddress = QHostAddress::LocalHost;
        // The controller doesn't exist yet, so the server gets a forwarder that asks for it when a
        // request comes in.
        deps.receiveHandler = &forward;
        server = std::make_unique<ServerService>(deps);

        ReceiveController::Dependencies c;
        c.context = &server->context();
        c.favorites = favorites.get();
        c.history = history.get();
        c.progress = progress.get();
        c.networkLog = &networkLog;
        c.ui = &ui;
        // Reads the field at the time of the call, as the settings lambda below does. Tests can
        // therefore change both after SetUp.
        c.isDiscoverable = [this] { return discoverable; };
        c.settings = [this] { return settings; };
        c.destinationDirectory = receiveDir;
        controller = std::make_unique<ReceiveController>(c);

        // The device is stored before the server starts, so the first request already finds it
        // paired.
        test::runTask(favorites->addOrReplace(sender()));
        port = freePort();
        ASSERT_TRUE(test::runTask(server->start(QStringLiteral("Desk"), port)));
    }

    void TearDown() override
    {
        // SetUp can fail before the server is made, hence the check. Waiting for the stop to
        // complete keeps an old server from running into the next set-up.
        if (server)
            test::runTask(server->stop());
    }

    // The device curl plays. Its fingerprint is that of the client certificate, and a set pairId
    // marks the pairing as completed. Tests copy it, change one field and store it again.
    static FavoriteDevice sender()
    {
        FavoriteDevice d;
        d.id = QString::fromLatin1(kPairId);
        d.fingerprint = kClientFingerprint;
        d.ip = QStringLiteral("127.0.0.1");
        d.port = 41284;
        d.alias = QStringLiteral("Laptop");
        d.deviceType = DeviceType::linux;
        d.pairId = QStringLiteral("0a1b2c3d4e5f11efa1b20242ac120003");
        return d;
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:") + QString::number(port) + path;
    }

    // Splits curl's output at the last line break, which its -w format puts before the status.
    // "{}\n200" gives the body "{}" and 200; line breaks inside the body stay in it.
    static Answer parse(const QByteArray &out)
    {
        Answer a;
        const qsizetype cut = out.lastIndexOf('\n');
        a.raw = out.left(cut);
        a.status = out.mid(cut + 1).trimmed().toInt();
        // The last argument turns off exceptions, so a body that isn't JSON doesn't end the test
        // here.
        a.body = ordered_json::parse(a.raw.toStdString(), nullptr, false);
        return a;
    }

    // -k accepts the test server's self-signed certificate. The escaped "\\n" is left for curl to
    // expand. Without the certificate pair curl connects as a client that shows none.
    QStringList curlArgs(const QString &path, bool withCert, const QStringList &extra) const
    {
        QStringList args {"-sk", "-w", "\\n%{http_code}", "--max-time", "60", "-X", "POST"};
        if (withCert)
            args << "--cert" << certPath("client.crt") << "--key" << certPath("client.key");
        return args + extra + QStringList {url(path)};
    }

    // Posts the body through curl, letting the server answer while curl runs.
    Answer post(
        const QString &path, const QByteArray &body, bool withCert = true, QStringList extra = {})
    {
        QProcess process;
        process.start(QStringLiteral("curl"),
            curlArgs(path, withCert, extra + QStringList {"--data-binary", "@-"}));
        // The body goes through standard input, and --data-binary sends it unchanged, line breaks
        // included. Closing the channel is what tells curl that the body is complete.
        process.write(body);
        process.closeWriteChannel();
        // 90 seconds is longer than curl's own limit of 60, so a stuck request ends with curl's
        // status 0 and not with a process still running.
        EXPECT_TRUE(test::waitUntil(
            [&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(90)));
        return parse(process.readAllStandardOutput());
    }

    Answer preUpload(const ordered_json &body, bool withCert = true)
    {
        return post(QStringLiteral("/velkor/remote/pre-upload"),
            QByteArray::fromStdString(body.dump()), withCert);
    }

    // Needs an accepted pre-upload answer, as the session id and the token are taken straight from
    // its body. Callers assert status 200 first.
    QString uploadPath(const Answer &pre, const std::string &fileId) const
    {
        return QStringLiteral("/velkor/remote/upload?sessionId=")
            + QString::fromStdString(pre.body["sessionId"].get<std::string>())
            + QStringLiteral("&fileId=") + QString::fromStdString(fileId)
            + QStringLiteral("&token=")
            + QString::fromStdString(pre.body["files"][fileId].get<std::string>());
    }

    Answer upload(const Answer &pre, const std::string &fileId, const QByteArray &bytes,
        QStringList extra = {})
    {
        return post(uploadPath(pre, fileId), bytes, true, extra);
    }

    // Hidden files are included because temporary uploads start with a dot. Folders are not
    // listed, so an empty folder left behind doesn't show. The result is sorted to allow direct
    // comparison.
    QStringList filesOnDisk() const
    {
        QStringList out;
        QDirIterator it(
            receiveDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(receiveDir).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    // Compares only the start of a line, so a test can leave out the tail of a statistics line.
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

    // Gives no value both when the server is stopped and when no session is open. The result is a
    // copy, so it doesn't follow later changes.
    std::optional<ReceiveSessionState> session() const
    {
        return server->state() ? server->state()->session : std::nullopt;
    }

    void writeExisting(const QString &relative, const QByteArray &bytes)
    {
        const QString path = receiveDir + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    QString receiveDirOverride;
    QString receiveDir;
    bool discoverable = true;
    SettingsState settings;
    NetworkLogService networkLog;
    FakeUi ui;
    std::unique_ptr<PreferencesStore> prefs;
    std::unique_ptr<FavoriteDevicesService> favorites;
    std::unique_ptr<ReceiveHistoryService> history;
    std::unique_ptr<TransferProgressService> progress;
    // The server is made before the controller that needs its context.
    ForwardingRouteHandler forward {[this]() -> ReceiveRouteHandler * { return controller.get(); }};
    // Members are destroyed in reverse order: the controller goes before the server whose context
    // it uses, and both go before the services above.
    std::unique_ptr<ServerService> server;
    std::unique_ptr<ReceiveController> controller;
    quint16 port = 0;
};

TEST_F(ReceiveRoutes, ReceivesSeveralFilesIntoFoldersAndEndsTheSession)
{
    const Answer pre = preUpload(
        preUploadBody({{"f1", "notes.txt", 5}, {"f2", "docs/x/y.txt", 3}, {"f3", "empty.txt", 0}}));
    ASSERT_EQ(pre.status, 200) << pre.raw.toStdString();
    // The same length of 32 that the names of temporary uploads are built around.
    ASSERT_EQ(pre.body["sessionId"].get<std::string>().size(), 32u);
    ASSERT_EQ(pre.body["files"].size(), 3u);
    ASSERT_TRUE(session());
    EXPECT_EQ(session()->sender.ip, QStringLiteral("127.0.0.1"));
    // Polled because the notice to the user interface need not have arrived by the time the answer
    // has.
    EXPECT_TRUE(
        test::waitUntil([&] { return ui.events.contains(QStringLiteral("started Laptop")); }));

    EXPECT_EQ(upload(pre, "f1", "hello").status, 200);
    EXPECT_EQ(upload(pre, "f2", "abc").status, 200);
    EXPECT_TRUE(session()) << "one file is still open";
    // A file of size 0 still needs its own upload request. It completes with an empty body and,
    // being the last one open, ends the session.
    const Answer last = upload(pre, "f3", {});
    EXPECT_EQ(last.status, 200);
    EXPECT_EQ(last.raw, "{}");

    EXPECT_FALSE(session());
    EXPECT_EQ(filesOnDisk(), (QStringList {"docs/x/y.txt", "empty.txt", "notes.txt"}));
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/notes.txt")), "hello");
    QStringList names;
    for (const HistoryEntry &e : *history->state())
        names << e.fileName;
    // The newest entry comes first, and names keep their folder below the receive folder.
    EXPECT_EQ(names, (QStringList {"empty.txt", "docs/x/y.txt", "notes.txt"}));
    EXPECT_FALSE(history->hasPendingSave()) << "the end of a session writes the history";
    EXPECT_EQ(prefs->getStringList(QStringLiteral("files"))->size(), 3);
    EXPECT_TRUE(progress->state()->isEmpty());
    // 5 + 3 + 0 bytes give the 8 B. The text stops where the varying part of the line begins.
    EXPECT_TRUE(logHas(QStringLiteral(
        "[STATS] receive finished with Laptop: 8 B/8 B transferred, 3 ok, 0 failed, 0 skipped, ")))
        << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(
        test::waitUntil([&] { return ui.events.contains(QStringLiteral("received Laptop 3")); }));
    EXPECT_TRUE(ui.events.contains(QStringLiteral("window")));
}

TEST_F(ReceiveRoutes, PreUploadRefusalsComeInTheirOrder)
{
    writeExisting(QStringLiteral("taken.txt"), "old");
    struct Case
    {
        const char *what;
        std::function<void(ReceiveRoutes &)> arrange;
        QByteArray body;
        bool withCert;
        int status;
        std::string message;
    };
    const QByteArray plain = QByteArray::fromStdString(preUploadBody({{"f1", "a.txt", 1}}).dump());
    // The second name is cleaned to "x/taken.txt" before the check, so the answer lists that path
    // and not the one sent. Both files exist in the loop below, and the message joins them with a
    // line break.
    const QByteArray clash = QByteArray::fromStdString(
        preUploadBody({{"f1", "taken.txt", 1}, {"f2", "../x/./taken.txt", 1}}).dump());
    // A case that breaks two rules shows which check comes first: "password before clash" offers
    // taken names but gets 423, not 428. One bad entry refuses the whole list, as with the size of
    // -1. Two sizes of 2^62 add up to 2^63, one more than a signed 64-bit number holds.
    const std::vector<Case> cases {
        {"not discoverable", [](ReceiveRoutes &t) { t.discoverable = false; }, plain, true, 404,
            "Not available"},
        {"not JSON", nullptr, "{nope", true, 400, "Request body malformed"},
        {"not an object", nullptr, "[1]", true, 400, "Request body malformed"},
        {"files missing", nullptr, R"({"pairId":"x"})", true, 400, "Request body malformed"},
        {"a negative size", nullptr,
            QByteArray::fromStdString(
                preUploadBody({{"f1", "a.txt", 1}, {"f2", "never.txt", -1}}).dump()),
            true, 400, "Request body malformed"},
        {"sizes past 64 bits altogether", nullptr,
            QByteArray::fromStdString(
                preUploadBody({{"f1", "a.bin", qint64(1) << 62}, {"f2", "b.bin", qint64(1) << 62}})
                    .dump()),
            true, 400, "Request body malformed"},
        {"unknown pairId", nullptr,
            QByteArray::fromStdString(preUploadBody({{"f1", "a.txt", 1}}, {}, {}, "nobody").dump()),
            true, 401, "Unpaired devices"},
        {"pairing never completed",
            [](ReceiveRoutes &t) {
                // The request still names a known id and the certificate still matches; only the
                // missing pairId makes the device count as unpaired.
                FavoriteDevice d = sender();
                d.pairId.reset();
                test::runTask(t.favorites->addOrReplace(d));
            },
            plain, true, 401, "Unpaired devices"},
        {"no client certificate", nullptr, plain, false, 401, "Unpaired devices"},
        {"another certificate",
            [](ReceiveRoutes &t) {
                // The real entry is removed first, so the id in the request leads to a device
                // whose fingerprint differs from the certificate curl presents.
                FavoriteDevice d = sender();
                d.fingerprint = QString(40, u'a');
                test::runTask(t.favorites->remove(kClientFingerprint));
                test::runTask(t.favorites->addOrReplace(d));
            },
            plain, true, 401, "Unpaired devices"},
        {"uploads not allowed",
            [](ReceiveRoutes &t) {
                FavoriteDevice d = sender();
                d.allowUpload = false;
                test::runTask(t.favorites->addOrReplace(d));
            },
            plain, true, 403, "No permission to upload"},
        {"no files", nullptr, QByteArray::fromStdString(preUploadBody({}).dump()), true, 400,
            "No files selected"},
        {"password without hash",
            [](ReceiveRoutes &t) {
                t.settings.passwordHash = hashPassword(QStringLiteral("secret"));
            },
            plain, true, 423, "Password required"},
        {"PIN with a hash in upper case",
            [](ReceiveRoutes &t) {
                // The sender gives the hash of the right PIN in upper case and is refused all the
                // same. passwordNum selects the PIN wording of the message.
                t.settings.passwordHash = hashPassword(QStringLiteral("1234"));
                t.settings.passwordNum = true;
            },
            QByteArray::fromStdString(preUploadBody({{"f1", "a.txt", 1}}, {},
                hashPassword(QStringLiteral("1234")).toUpper().toStdString())
                                          .dump()),
            true, 423, "PIN required"},
        {"password before clash",
            [](ReceiveRoutes &t) {
                t.settings.passwordHash = hashPassword(QStringLiteral("secret"));
            },
            clash, true, 423, "Password required"},
        {"clash asks the sender", nullptr, clash, true, 428, "taken.txt\nx/taken.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts again with a new server, default settings and the original device, so no case
        // inherits what another arranged. The receive folder itself stays.
        TearDown();
        SetUp();
        writeExisting(QStringLiteral("taken.txt"), "old");
        writeExisting(QStringLiteral("x/taken.txt"), "old");
        if (c.arrange)
            c.arrange(*this);
        const Answer a = post(QStringLiteral("/velkor/remote/pre-upload"), c.body, c.withCert);
        EXPECT_EQ(a.status, c.status) << a.raw.toStdString();
        // Falls back to an empty string when the key is missing, which then fails the comparison
        // with a readable result.
        EXPECT_EQ(a.body.value("message", std::string()), c.message);
        EXPECT_FALSE(session());
    }
}

// The file list is text in the charset its Content-Type names, UTF-8 when it names none;
// bytes that are not text there fail before the list is read (the server's generic 500).
TEST_F(ReceiveRoutes, PreUploadListIsReadInTheCharsetItNames)
{
    const QByteArray utf8
        = QByteArray::fromStdString(preUploadBody({{"f1", "caf\xc3\xa9.txt", 1}}).dump());
    QByteArray latin1 = utf8;
    // The JSON writer leaves non-ASCII text as raw UTF-8, so the two bytes can be found and
    // replaced by the single Latin-1 byte E9.
    latin1.replace("\xc3\xa9", "\xe9");
    struct Case
    {
        const char *what;
        QByteArray body;
        const char *contentType;
        int status;
    };
    // In Latin-1 the byte E9 is a letter. Read as UTF-8 it opens a longer sequence that the
    // following "." can't continue, so the same bytes fail when no charset is named.
    const std::vector<Case> cases {
        {"UTF-8, named", utf8, "application/json; charset=utf-8", 200},
        {"UTF-8 by default, after a byte-order mark", "\xef\xbb\xbf" + utf8, "application/json",
            200},
        {"Latin-1, named", latin1, "application/json; charset=\"ISO-8859-1\"", 200},
        {"Latin-1 bytes said to be UTF-8", latin1, "application/json", 500},
        {"a charset nobody knows", utf8, "application/json; charset=x-nothing", 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const Answer a = post(QStringLiteral("/velkor/remote/pre-upload"), c.body, true,
            {QStringLiteral("-H"),
                QStringLiteral("Content-Type: ") + QLatin1String(c.contentType)});
        EXPECT_EQ(a.status, c.status) << a.raw.toStdString();
        if (c.status != 200) {
            EXPECT_FALSE(session());
            continue;
        }
        ASSERT_TRUE(session());
        // The three accepted encodings must all lead to the same decoded name, with the byte-order
        // mark leaving no trace.
        EXPECT_EQ(session()->files.value(QStringLiteral("f1")).desiredName,
            QStringLiteral("caf\u00e9.txt"));
    }
}

TEST_F(ReceiveRoutes, ClashesAreNumberedOrOverwrittenAsAllowed)
{
    writeExisting(QStringLiteral("a.txt"), "old");
    writeExisting(QStringLiteral("report-3.pdf"), "old");
    // Without overwrite the names are made unique; two files of one session never share one.
    Answer pre = preUpload(
        preUploadBody({{"f1", "a.txt", 3}, {"f2", "a.txt", 3}, {"f3", "report-3.pdf", 3}}, false));
    // a.txt and then a-2.txt are taken, so the files become a-2 and a-3. For report-3.pdf the
    // numbering starts again at 2 and replaces the 3, which gives report-2.pdf.
    ASSERT_EQ(pre.status, 200);
    EXPECT_EQ(upload(pre, "f1", "one").status, 200);
    EXPECT_EQ(upload(pre, "f2", "two").status, 200);
    EXPECT_EQ(upload(pre, "f3", "pdf").status, 200);
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/a.txt")), "old");
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/a-2.txt")), "one");
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/a-3.txt")), "two");
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/report-2.pdf")), "pdf");

    // With overwrite the first replaces the old file, the second of the same name is numbered.
    writeExisting(QStringLiteral("b.txt"), "old");
    // Overwrite covers the file that was there before the session, not one received within it;
    // otherwise the second upload would wipe out the first.
    pre = preUpload(preUploadBody({{"f1", "b.txt", 3}, {"f2", "b.txt", 3}}, true));
    ASSERT_EQ(pre.status, 200);
    EXPECT_EQ(upload(pre, "f1", "new").status, 200);
    EXPECT_EQ(upload(pre, "f2", "nxt").status, 200);
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/b.txt")), "new");
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/b-2.txt")), "nxt");
    // Three files from the first session and two from this one, the latest at the front.
    EXPECT_EQ(history->state()->size(), 5);
    EXPECT_EQ(history->state()->first().fileName, QStringLiteral("b-2.txt"));

    // A folder of the same name is taken too.
    QDir().mkpath(receiveDir + QStringLiteral("/dir.txt"));
    pre = preUpload(preUploadBody({{"f1", "dir.txt", 1}}, false));
    ASSERT_EQ(pre.status, 200);
    EXPECT_EQ(upload(pre, "f1", "d").status, 200);
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/dir-2.txt")), "d");

    // The sender's overwrite wish counts only when the paired device allows it.
    FavoriteDevice noOverwrite = sender();
    noOverwrite.allowOverwrite = false;
    test::runTask(favorites->addOrReplace(noOverwrite));
    // No overwrite choice is sent. For a device that may overwrite, this clash would be answered
    // with 428 to ask the sender; here the file is numbered straight away.
    pre = preUpload(preUploadBody({{"f1", "a.txt", 1}}));
    ASSERT_EQ(pre.status, 200) << "no 428 when overwriting is not allowed";
    EXPECT_FALSE(session()->overwriteFiles);
    EXPECT_EQ(upload(pre, "f1", "z").status, 200);
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/a.txt")), "old");
    // a-2 and a-3 are still there from the first session, so the next free number is 4.
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/a-4.txt")), "z");
}

TEST_F(ReceiveRoutes, UploadRefusalsLeaveTheSessionUntouched)
{
    // Two files are offered so that the session stays open after the first is uploaded, which the
    // last check relies on.
    const Answer pre = preUpload(preUploadBody({{"f1", "a.txt", 3}, {"f2", "b.txt", 3}}));
    ASSERT_EQ(pre.status, 200);
    const QString sid = QString::fromStdString(pre.body["sessionId"].get<std::string>());
    const QString token = QString::fromStdString(pre.body["files"]["f1"].get<std::string>());
    struct Case
    {
        const char *what;
        QString query;
        bool withCert;
        QStringList extra;
        int status;
        std::string message;
        std::string code;
    };
    const std::vector<Case> cases {
        {"missing token", u"sessionId=" + sid + u"&fileId=f1", true, {}, 400, "Missing parameters",
            "BAD_REQUEST"},
        {"another address", u"sessionId=" + sid + u"&fileId=f1&token=" + token, true,
            {"--interface", "127.0.0.2"}, 403, "Invalid IP address: 127.0.0.2", "SESSION_INVALID"},
        {"another certificate", u"sessionId=" + sid + u"&fileId=f1&token=" + token, false, {}, 401,
            "Unpaired devices", "SESSION_INVALID"},
        {"wrong session", u"sessionId=nope&fileId=f1&token=" + token, true, {}, 403,
            "Invalid session id", "SESSION_INVALID"},
        {"wrong token", u"sessionId=" + sid + u"&fileId=f1&token=nope", true, {}, 403,
            "Invalid token", "TOKEN_INVALID"},
        {"token of another file", u"sessionId=" + sid + u"&fileId=f2&token=" + token, true, {}, 403,
            "Invalid token", "TOKEN_INVALID"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Answer a = post(u"/velkor/remote/upload?" + c.query, "abc", c.withCert, c.extra);
        EXPECT_EQ(a.status, c.status) << a.raw.toStdString();
        EXPECT_EQ(a.body.value("message", std::string()), c.message);
        EXPECT_EQ(a.body.value("code", std::string()), c.code);
    }
    ASSERT_TRUE(session());
    // The refusals used up neither the file nor its token, so the upload after this can still
    // succeed.
    EXPECT_EQ(session()->files.find(QStringLiteral("f1"))->status, FileStatus::queue);

    EXPECT_EQ(upload(pre, "f1", "abc").status, 200);
    // The same request again, with a body of the right size: a token is good for one upload, and
    // the stored file stays.
    const Answer reused
        = post(u"/velkor/remote/upload?sessionId=" + sid + u"&fileId=f1&token=" + token, "abc");
    EXPECT_EQ(reused.status, 403);
    EXPECT_EQ(reused.body["code"], "TOKEN_INVALID");
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/a.txt")), "abc");

    // The session is busy for other senders meanwhile.
    EXPECT_EQ(preUpload(preUploadBody({{"f9", "c.txt", 1}})).status, 409);
}

TEST_F(ReceiveRoutes, BodiesOfTheWrongSizeFailTheFileAndLeaveNothing)
{
    const Answer pre
        = preUpload(preUploadBody({{"long", "long.txt", 4}, {"short", "short.txt", 4}}));
    ASSERT_EQ(pre.status, 200);
    // 3 MiB against 4 declared bytes. The limit is passed near the start, and the answer still has
    // to reach a curl that has much more to send.
    const Answer tooLong = upload(pre, "long", bytesOf(3 * 1024 * 1024));
    EXPECT_EQ(tooLong.status, 500);
    EXPECT_EQ(tooLong.body["code"], "SIZE_MISMATCH");
    EXPECT_EQ(session()->files.find(QStringLiteral("long"))->status, FileStatus::failed);
    EXPECT_FALSE(session()->files.find(QStringLiteral("long"))->path);

    // Too few bytes can only be noticed once the body ends, so this failure comes from the final
    // count and not from the limit during streaming.
    const Answer tooShort = upload(pre, "short", "abc");
    EXPECT_EQ(tooShort.status, 500);
    EXPECT_EQ(tooShort.body["message"], "Size mismatch: expected 4, got 3");
    EXPECT_EQ(tooShort.body["code"], "SIZE_MISMATCH");
    EXPECT_FALSE(session()) << "the last open file failed: the session ended";
    // The total is the declared 4 + 4 bytes; bytes of failed files don't count as transferred.
    EXPECT_TRUE(logHas(QStringLiteral(
        "[STATS] receive finished-with-errors with Laptop: 0 B/8 B transferred, 0 ok, 2 failed")));
    EXPECT_EQ(filesOnDisk(), QStringList());
    EXPECT_TRUE(history->state()->isEmpty());
}

TEST_F(ReceiveRoutes, HostileNamesStayInsideTheReceiveFolder)
{
    const std::string longName = std::string(296, 'n') + ".txt"; // 300 bytes
    // In order: the ".." parts are dropped, the leading slash becomes "_", backslashes separate
    // folders, the tab and the colon turn into "_", a name with nothing left becomes "file", and
    // the 300-byte name is cut to 255.
    const Answer pre = preUpload(preUploadBody(
        {{"a", "../../etc/evil.txt", 1}, {"b", "/abs/path.txt", 1}, {"c", "dir\\sub\\win.txt", 1},
            {"d", "tab\there:x.txt", 1}, {"e", "./..", 1}, {"f", longName, 1}}));
    ASSERT_EQ(pre.status, 200) << pre.raw.toStdString();
    for (const char *id : {"a", "b", "c", "d", "e", "f"})
        EXPECT_EQ(upload(pre, id, "x").status, 200) << id;
    const QString cut = QString(251, u'n') + QStringLiteral(".txt");
    // Sorted by character code, so "_" comes before the lower-case letters.
    EXPECT_EQ(filesOnDisk(),
        (QStringList {
            "_/abs/path.txt", "dir/sub/win.txt", "etc/evil.txt", "file", cut, "tab_here_x.txt"}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("etc/evil.txt"))));
}

// A peer may name a file exactly as this program names its temporary uploads; stored under
// that name, the leftover sweep of the next start would delete it under its Inbox entry.
TEST_F(ReceiveRoutes, NamesOfOurTemporaryUploadsAreStoredUnderAnotherName)
{
    const std::string ids = std::string(32, 'a') + "." + std::string(32, '0');
    const std::string tempName = ".x." + ids + ".uploading";
    // With and without overwrite, at the top and in a folder.
    for (const bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "no overwrite");
        // The second round asks to overwrite and is numbered too. The -2 names are taken by then,
        // so it gets -3.
        const Answer pre = preUpload(
            preUploadBody({{"a", tempName, 3}, {"b", "sub/" + tempName, 3}}, overwrite));
        ASSERT_EQ(pre.status, 200) << pre.raw.toStdString();
        EXPECT_EQ(upload(pre, "a", "one").status, 200);
        EXPECT_EQ(upload(pre, "b", "two").status, 200);
    }
    // The number goes before the last suffix and so breaks the second group of 32 hex digits. That
    // alone takes the name out of the sweep's pattern.
    const QString numbered = QString::fromStdString(
        ".x." + std::string(32, 'a') + "." + std::string(32, '0') + "-%1.uploading");
    const QStringList stored {
        numbered.arg(2), numbered.arg(3), u"sub/" + numbered.arg(2), u"sub/" + numbered.arg(3)};
    EXPECT_EQ(filesOnDisk(), stored);
    QStringList entries;
    for (const HistoryEntry &e : *history->state())
        entries << e.fileName;
    // The history runs from newest to oldest, so it is sorted before the comparison with the
    // folder listing.
    entries.sort();
    EXPECT_EQ(entries, stored);

    // The next start's sweep leaves every received file alone.
    EXPECT_EQ(sweepLeftoverUploads(receiveDir), 0);
    EXPECT_EQ(filesOnDisk(), stored);
}

TEST_F(ReceiveRoutes, FoldersRemovedDuringTheSessionAreMadeAgain)
{
    // The receive folder is opened once per session and the folders below it are reached
    // from it: deleting either while the session runs must not lose the next files.
    const Answer pre = preUpload(preUploadBody({{"a", "sub/a.txt", 1}, {"b", "sub/b.txt", 1},
        {"c", "c.txt", 1}, {"d", "sub/deep/d.txt", 1}}));
    ASSERT_EQ(pre.status, 200) << pre.raw.toStdString();
    ASSERT_EQ(upload(pre, "a", "a").status, 200);
    // An open handle to the old "sub" would still accept files, but they would no longer be
    // reachable by path. The next upload has to notice and create the folder again.
    ASSERT_TRUE(QDir(receiveDir + QStringLiteral("/sub")).removeRecursively());
    EXPECT_EQ(upload(pre, "b", "b").status, 200);
    ASSERT_TRUE(QDir(receiveDir).removeRecursively());
    EXPECT_EQ(upload(pre, "c", "c").status, 200);
    // Now both the receive folder and two levels below it are missing when the last file comes.
    ASSERT_TRUE(QDir(receiveDir).removeRecursively());
    EXPECT_EQ(upload(pre, "d", "d").status, 200);
    // Only the last file is left because the test itself deleted the earlier ones with their
    // folders.
    EXPECT_EQ(filesOnDisk(), (QStringList {"sub/deep/d.txt"}));
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/sub/deep/d.txt")), "d");
}

TEST_F(ReceiveRoutes, SenderCancelStopsALargeUploadAndSweepsItsFile)
{
    // At 4 MiB a second this takes about 16 seconds, enough to try the refused cancels while the
    // upload is still running.
    const qint64 size = 64 * 1024 * 1024;
    const Answer pre
        = preUpload(preUploadBody({{"big", "big.bin", size}, {"other", "other.txt", 1}}));
    ASSERT_EQ(pre.status, 200);
    const QString sid = QString::fromStdString(pre.body["sessionId"].get<std::string>());
    // Lies beside the receive folder, not in it, so the folder listing shows only what the server
    // writes.
    const QString bodyFile = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(bodyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(size);
    }
    // Started directly and not through post(), which would return only after the upload has ended.
    QProcess uploader;
    uploader.start(QStringLiteral("curl"),
        curlArgs(uploadPath(pre, "big"), true,
            {"--limit-rate", "4M", "--data-binary", u'@' + bodyFile}));
    // Cancelling makes sense only once the temporary file exists; otherwise the test could pass
    // without anything to sweep.
    ASSERT_TRUE(test::waitUntil([&] {
        const QStringList files = filesOnDisk();
        return std::any_of(files.begin(), files.end(),
            [](const QString &f) { return f.endsWith(QStringLiteral(".uploading")); });
    }));
    EXPECT_TRUE(filesOnDisk().first().startsWith(u".big.bin." + sid + u'.'));

    // Only the sender may cancel: another address or no session id is refused.
    Answer refused
        = post(u"/velkor/remote/cancel?sessionId=" + sid, {}, true, {"--interface", "127.0.0.2"});
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["code"], "SESSION_INVALID");
    refused = post(QStringLiteral("/velkor/remote/cancel"), {});
    EXPECT_EQ(refused.status, 403);
    EXPECT_TRUE(session());

    const Answer canceled = post(u"/velkor/remote/cancel?sessionId=" + sid, {});
    EXPECT_EQ(canceled.status, 200);
    // The session is gone as soon as the cancel is answered, although the upload request may still
    // be winding down.
    EXPECT_FALSE(session());
    ASSERT_TRUE(test::waitUntil(
        [&] { return uploader.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    const Answer answer = parse(uploader.readAllStandardOutput());
    if (answer.status != 0) { // the answer may be lost with the closed connection
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.body["message"], "Upload canceled");
        EXPECT_EQ(answer.body["code"], "SESSION_INVALID");
    }
    // Polled because the partial file may disappear a little after the cancel was answered.
    EXPECT_TRUE(test::waitUntil([&] { return filesOnDisk().isEmpty(); }, std::chrono::seconds(5)))
        << filesOnDisk().join(u',').toStdString();
    // The bytes of the interrupted file don't count. The one byte of the other file is lost in the
    // rounding to 64.0 MiB.
    EXPECT_TRUE(logHas(QStringLiteral(
        "[STATS] receive canceled-by-sender with Laptop: 0 B/64.0 MiB transferred")));
    EXPECT_TRUE(
        test::waitUntil([&] { return ui.events.contains(QStringLiteral("canceled Laptop")); }));

    // No receive session and no send session with that id: refused without a code.
    refused = post(u"/velkor/remote/cancel?sessionId=" + sid, {});
    EXPECT_EQ(refused.status, 403);
    // Compared as exact text to show that there is no "code" key, unlike in the refusals during
    // the session.
    EXPECT_EQ(refused.raw, R"({"message":"No permission"})");
}

// A folder of the upload swapped for a link to a folder outside while the file streams:
// the upload fails or its file lands inside the receive folder, never outside.
TEST_F(ReceiveRoutes, FolderSwappedForALinkMidUploadNeverLeadsOutside)
{
    // About 4 seconds at the limited rate, which leaves time for the swap while data is still
    // coming in.
    const qint64 size = 8 * 1024 * 1024;
    const Answer pre = preUpload(preUploadBody({{"big", "sub/big.bin", size}}));
    ASSERT_EQ(pre.status, 200);
    const QString bodyFile = dir.filePath(QStringLiteral("body.bin"));
    {
        QFile f(bodyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'z'));
    }
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    QProcess uploader;
    uploader.start(QStringLiteral("curl"),
        curlArgs(uploadPath(pre, "big"), true,
            {"--limit-rate", "2M", "--data-binary", u'@' + bodyFile}));
    const QString sub = receiveDir + QStringLiteral("/sub");
    // Waits for the temporary file inside "sub", so the folder has been checked and is in use
    // before it is swapped.
    ASSERT_TRUE(test::waitUntil([&] {
        const QStringList files = QDir(sub).entryList(QDir::Files | QDir::Hidden);
        return std::any_of(files.begin(), files.end(),
            [](const QString &f) { return f.endsWith(QStringLiteral(".uploading")); });
    }));
    // The rename takes the partial file along, and the link then takes over the old name. From
    // here on, any step that reaches the target by its path would end up outside.
    ASSERT_TRUE(QDir().rename(sub, receiveDir + QStringLiteral("/sub-old")));
    ASSERT_TRUE(QFile::link(outside.path(), sub));

    ASSERT_TRUE(test::waitUntil(
        [&] { return uploader.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    const Answer answer = parse(uploader.readAllStandardOutput());
    EXPECT_TRUE(QDir(outside.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty())
        << "nothing of the upload reaches the folder outside";
    // Either outcome is accepted. On success the file is in the renamed folder, where the partial
    // file went, so the final move stayed with the original folder and didn't look the path up
    // again.
    if (answer.status == 200) {
        EXPECT_EQ(QFileInfo(receiveDir + QStringLiteral("/sub-old/big.bin")).size(), size);
    } else {
        EXPECT_EQ(answer.status, 500) << answer.raw.toStdString();
    }
}

TEST_F(ReceiveRoutes, AStreamOfManyChunksArrivesWhole)
{
    // The rate limit spreads 6 MiB over more than a second, so the body reaches the server in many
    // pieces.
    const qint64 size = 6 * 1024 * 1024;
    const Answer pre = preUpload(preUploadBody({{"big", "big.bin", size}}));
    ASSERT_EQ(pre.status, 200);
    const QString bodyFile = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(bodyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(size);
    }
    QProcess uploader;
    uploader.start(QStringLiteral("curl"),
        curlArgs(uploadPath(pre, "big"), true,
            {"--limit-rate", "4M", "--data-binary", u'@' + bodyFile}));
    ASSERT_TRUE(test::waitUntil(
        [&] { return uploader.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    const Answer a = parse(uploader.readAllStandardOutput());
    EXPECT_EQ(a.status, 200) << a.raw.toStdString();
    EXPECT_EQ(QFileInfo(receiveDir + QStringLiteral("/big.bin")).size(), size);
    // The listing includes hidden files, so this also shows that no temporary file is left.
    EXPECT_EQ(filesOnDisk(), QStringList {"big.bin"});
}

TEST_F(ReceiveRoutes, NotifyAnswersPairedDevicesOnly)
{
    discoverable = false; // notify answers all the same
    const QByteArray ok = QByteArray(R"({"pairId":")") + kPairId + R"(","code":3,"text":"hi"})";
    Answer a = post(QStringLiteral("/velkor/remote/notify"), ok);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.raw, R"({"message":"OK"})");
    // The code from the request shows up in the log line.
    EXPECT_TRUE(logLines().contains(QStringLiteral("[TCP] Received /NOTIFY:3 from 127.0.0.1")));

    EXPECT_EQ(post(QStringLiteral("/velkor/remote/notify"), ok, false).status, 401);
    EXPECT_EQ(
        post(QStringLiteral("/velkor/remote/notify"), R"({"pairId":"x","code":1})").status, 401);
    EXPECT_EQ(post(QStringLiteral("/velkor/remote/notify"), "{").status, 400);
    // One byte more than 64 KiB. Blanks alone are not valid JSON either, so 413 instead of 400
    // shows that the size is checked before the parsing.
    EXPECT_EQ(post(QStringLiteral("/velkor/remote/notify"), QByteArray(65537, ' ')).status, 413);
}

TEST_F(ReceiveRoutes, PreUploadLimitAllowsTwentyPerAddress)
{
    // 21 requests on one curl process; the readiness probe used another route's bucket.
    QStringList args {"-sk", "-o", "/dev/null", "-w", "%{http_code}\\n"};
    // The unknown pairId has each admitted request refused with 401. No session opens, so a 409
    // for a busy server can't mix into the count.
    const QString body
        = QString::fromStdString(preUploadBody({{"f", "a.txt", 1}}, {}, {}, "nobody").dump());
    // --next starts a new request with its options cleared, so the output options and the
    // certificate are repeated for each one.
    for (int i = 0; i < 21; ++i) {
        if (i > 0)
            args << "--next"
                 << "-sk"
                 << "-o"
                 << "/dev/null"
                 << "-w"
                 << "%{http_code}\\n";
        // The body is passed as an argument because standard input could be read only once for the
        // 21 requests.
        args << "--cert" << certPath("client.crt") << "--key" << certPath("client.key") << "-X"
             << "POST"
             << "--data-binary" << body << url(QStringLiteral("/velkor/remote/pre-upload"));
    }
    QProcess process;
    process.start(QStringLiteral("curl"), args);
    ASSERT_TRUE(test::waitUntil(
        [&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    // curl prints one status per line. Without the trim the final line break would add an empty
    // 22nd entry.
    const QList<QByteArray> codes = process.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(codes.size(), 21);
    EXPECT_EQ(codes.count("401"), 20);
    // The refusal must fall on the last request: 20 are let through and the 21st is stopped.
    EXPECT_EQ(codes.last(), "429");
}

// Disk full on a small tmpfs. The mount needs a mount namespace of its own, so the test
// runs itself again under `unshare --mount`.
class ReceiveDiskFull : public ReceiveRoutes
{
protected:
    void SetUp() override
    {
        // The marker in the environment tells the two runs apart. In the parent no server is
        // started and nothing is mounted, and TearDown returns early in the same way.
        if (!qEnvironmentVariableIsSet("PARCELO_TMPFS_CHILD"))
            return; // the parent only starts the child
        ASSERT_TRUE(tmpfs.isValid());
        // 2 MiB is enough for the small file but not for the 4 MiB one.
        ASSERT_EQ(
            ::mount("tmpfs", QFile::encodeName(tmpfs.path()).constData(), "tmpfs", 0, "size=2m"), 0)
            << strerror(errno);
        // Has to be set before the base SetUp, which picks the receive folder and hands it to the
        // controller.
        receiveDirOverride = tmpfs.path();
        ReceiveRoutes::SetUp();
    }
    void TearDown() override
    {
        if (!qEnvironmentVariableIsSet("PARCELO_TMPFS_CHILD"))
            return;
        // The server stops before the mount goes. MNT_DETACH takes the mount away even if
        // something still holds a file on it, so the temporary folder can then be deleted.
        ReceiveRoutes::TearDown();
        ::umount2(QFile::encodeName(tmpfs.path()).constData(), MNT_DETACH);
    }
    QTemporaryDir tmpfs;
};

TEST_F(ReceiveDiskFull, FullDeviceAnswersDiskFullAndKeepsEarlierFiles)
{
    if (!qEnvironmentVariableIsSet("PARCELO_TMPFS_CHILD")) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root for a private tmpfs";
        ASSERT_TRUE(test::hasTools({QStringLiteral("unshare")}));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PARCELO_TMPFS_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Private propagation keeps the mount inside the child's namespace. The filter limits the
        // child to this one test.
        child.start(QStringLiteral("unshare"),
            {"--mount", "--propagation", "private", QCoreApplication::applicationFilePath(),
                "--gtest_filter=ReceiveDiskFull.*"});
        // Blocking is fine here, unlike in post(), because the parent has no server to keep
        // running.
        ASSERT_TRUE(child.waitForFinished(240000));
        const QByteArray out = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        // The exit code is also 0 when a test is skipped or the filter matches none, so the
        // summary has to show that one test really passed.
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        return;
    }
    const qint64 big = 4 * 1024 * 1024;
    const Answer pre
        = preUpload(preUploadBody({{"small", "small.txt", 5}, {"big", "big.bin", big}}));
    ASSERT_EQ(pre.status, 200);
    // Stored before the device fills up, to show that the later failure leaves finished files
    // alone.
    EXPECT_EQ(upload(pre, "small", "hello").status, 200);
    const Answer full = upload(pre, "big", bytesOf(big));
    EXPECT_EQ(full.status, 500) << full.raw.toStdString();
    EXPECT_EQ(full.body["code"], "DISK_FULL");
    // The partial big file is gone, which also gives its space back.
    EXPECT_EQ(filesOnDisk(), QStringList {"small.txt"});
    EXPECT_EQ(readFile(receiveDir + QStringLiteral("/small.txt")), "hello");
    // The failed file was the last one open, so the session ends as it does after a successful
    // last file.
    EXPECT_FALSE(session());
}

} // namespace
