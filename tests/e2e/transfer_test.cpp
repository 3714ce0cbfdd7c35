// Two headless peers in two network namespaces joined by veth: pairing, sending files and
// folders, PIN and overwrite prompts, cancels from either side. Every received file is
// compared with its source by hash, and nothing partial may stay in the receive folder.
#include "support/parceloprocess.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace parcelo::e2e;

namespace {

QString peerBinary()
{
    return QStringLiteral(PARCELO_BINARY_DIR "/parcelo-test-peer");
}

// The test peer in a namespace with its own home; its "PEER ..." lines are collected.
class Peer
{
public:
    Peer(const NetworkNamespace &ns, QStringList arguments)
        : m_ns(ns)
        , m_arguments(std::move(arguments))
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(
            &m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
    }
    ~Peer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    ParceloHome home;

    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.configHome());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.dataHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.dataHome());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(env);
        QDir().mkpath(home.dataHome());
        m_process.start(QStringLiteral("ip"),
            QStringList {QStringLiteral("netns"), QStringLiteral("exec"), m_ns.name(), peerBinary()}
                + m_arguments);
        return m_process.waitForStarted(10000);
    }
    bool waitFor(const QString &text, std::chrono::milliseconds timeout = 60s)
    {
        return test::waitUntil(
                   [&] {
                       return output().contains(text) || m_process.state() == QProcess::NotRunning;
                   },
                   timeout)
            && output().contains(text);
    }
    QString output() const { return QString::fromUtf8(m_output); }
    QString receiveDir() const { return home.appSupportDir(); }
    // As a crash or `kill -9` ends it: no clean-up of its own.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    const NetworkNamespace &m_ns;
    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_output;
};

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// A sanitizer build moves bytes ~50x slower, so its run divides the large files by
// PARCELO_E2E_SIZE_DIVISOR (they stay many blocks long).
qint64 sizeDivisor()
{
    return std::max(1, qEnvironmentVariableIntValue("PARCELO_E2E_SIZE_DIVISOR"));
}

// A large file's size for this run.
qint64 largeSize(qint64 size)
{
    return size / sizeDivisor();
}

void writeFile(const QString &path, qint64 size, char seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray block(1 << 20, seed);
    for (int i = 0; i < block.size(); i += 97)
        block[i] = char(i * 31 + seed);
    for (qint64 written = 0; written < size;) {
        const qint64 n = std::min<qint64>(block.size(), size - written);
        ASSERT_EQ(file.write(block.constData(), n), n);
        written += n;
    }
}

// Files below dir relative to it (hidden ones included, so leftovers show).
QStringList filesUnder(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    out.sort();
    return out;
}

QStringList uploadLeftovers(const QString &dir)
{
    return filesUnder(dir).filter(QStringLiteral(".uploading"));
}

qint64 sizeOfUploadInProgress(const QString &receiveDir)
{
    const QStringList partial = uploadLeftovers(receiveDir);
    return partial.isEmpty() ? -1 : QFileInfo(receiveDir + u'/' + partial.first()).size();
}

// The test peer does only what it is asked: a mistyped flag must not start a full peer
// (server, multicast, DNS-SD) doing something else.
TEST(TestPeerArguments, UnknownOrIncompleteArgumentsAreRefusedWithUsage)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char *says;
    };
    const std::vector<Case> cases = {
        {{"--help"}, 0, "Usage: parcelo-test-peer"},
        {{"--exit", "--bogus"}, 2, "unknown argument --bogus"},
        {{"--send"}, 2, "--send needs a value"},
        {{"--cancel-after-ms", "soon"}, 2, "--cancel-after-ms needs a whole number"},
        {{"--overwrite", "maybe"}, 2, "--overwrite takes yes or no"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess peer;
        peer.setProcessChannelMode(QProcess::MergedChannels);
        peer.start(peerBinary(), c.arguments);
        const bool ended = peer.waitForFinished(20000);
        if (!ended)
            peer.kill();
        ASSERT_TRUE(ended) << "it started a peer instead";
        const QString output = QString::fromUtf8(peer.readAll());
        EXPECT_EQ(peer.exitCode(), c.exitCode);
        EXPECT_TRUE(output.contains(QLatin1String(c.says))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("Usage: parcelo-test-peer")));
        EXPECT_FALSE(output.contains(QStringLiteral("PEER ")));
    }
}

class TransferE2e : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(nsA.isValid() && nsB.isValid());
        ASSERT_TRUE(
            nsA.linkTo(nsB, QStringLiteral("10.83.0.1/24"), QStringLiteral("10.83.0.2/24")));
        ASSERT_TRUE(sources.isValid());
    }

    // Starts the receiver B with flags and seeded preferences; ready when it says so.
    std::unique_ptr<Peer> startReceiver(QStringList flags = {}, const QByteArray &prefs = {})
    {
        auto b = std::make_unique<Peer>(nsB, flags);
        if (!prefs.isEmpty()) {
            EXPECT_TRUE(b->home.writePreferences(prefs));
        }
        EXPECT_TRUE(b->start());
        EXPECT_TRUE(b->waitFor(QStringLiteral("PEER ready"))) << b->output().toStdString();
        return b;
    }

    std::unique_ptr<Peer> runSender(
        QStringList flags, const NetworkNamespace *from = nullptr, const QString &target = kB)
    {
        auto a = std::make_unique<Peer>(from ? *from : nsA,
            QStringList {QStringLiteral("--pair"), target} + flags
                + QStringList {QStringLiteral("--exit")});
        EXPECT_TRUE(a->start());
        return a;
    }

    QString source(const QString &name) const { return sources.filePath(name); }

    static inline const QString kB = QStringLiteral("10.83.0.2:41284");
    NetworkNamespace nsA {QStringLiteral("pca")}, nsB {QStringLiteral("pcb")};
    QTemporaryDir sources;
};

TEST_F(TransferE2e, PairsAndSendsAFileAndAFolderTree)
{
    writeFile(source(QStringLiteral("one.bin")), 3 * 1024 * 1024 + 17, 'a');
    for (int i = 0; i < 100; ++i)
        writeFile(source(QStringLiteral("tree/d%1/sub/f%2.txt").arg(i % 7).arg(i)), 1000 + i * 37,
            char('b' + i % 20));
    auto b = startReceiver();
    auto a = runSender(
        {QStringLiteral("--send"), kB, QStringLiteral("--file"), source(QStringLiteral("one.bin")),
            QStringLiteral("--dir"), source(QStringLiteral("tree"))});
    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 120s)) << a->output().toStdString();
    EXPECT_TRUE(a->output().contains(QStringLiteral("PEER paired ")));
    EXPECT_TRUE(a->output().contains(QStringLiteral("[STATS] send finished with")))
        << a->output().toStdString();
    ASSERT_TRUE(b->waitFor(QStringLiteral("PEER received"))) << b->output().toStdString();

    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/one.bin")),
        hashOf(source(QStringLiteral("one.bin"))));
    const QStringList tree = filesUnder(source(QStringLiteral("tree")));
    ASSERT_EQ(tree.size(), 100);
    for (const QString &rel : tree)
        EXPECT_EQ(
            hashOf(b->receiveDir() + u'/' + rel), hashOf(source(QStringLiteral("tree/") + rel)))
            << rel.toStdString();
    EXPECT_TRUE(uploadLeftovers(b->receiveDir()).isEmpty());
}

// Two thousand small files in one session: the per-file work on both sides stays small
// enough for all of them to arrive, each whole under its own name, with nothing left over,
// and both sides count every one.
TEST_F(TransferE2e, TwoThousandSmallFilesArriveWholeInOneSession)
{
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i)
        writeFile(source(QStringLiteral("many/d%1/f%2.bin").arg(i % 20).arg(i)),
            1000 + (i % 50) * 41, char('a' + i % 26));
    auto b = startReceiver();
    auto a = runSender(
        {QStringLiteral("--send"), kB, QStringLiteral("--dir"), source(QStringLiteral("many"))});
    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 300s)) << a->output().toStdString();
    EXPECT_TRUE(a->output().contains(QStringLiteral("[STATS] send finished with")));
    EXPECT_TRUE(a->output().contains(QStringLiteral(", 2000 ok, 0 failed, 0 skipped, ")));
    ASSERT_TRUE(b->waitFor(QStringLiteral("PEER received"))) << b->output().toStdString();
    EXPECT_TRUE(b->waitFor(QStringLiteral("[STATS] receive finished with")));
    EXPECT_TRUE(b->output().contains(QStringLiteral(", 2000 ok, 0 failed, 0 skipped, ")));

    const QStringList sent = filesUnder(source(QStringLiteral("many")));
    ASSERT_EQ(sent.size(), kFiles);
    EXPECT_EQ(filesUnder(b->receiveDir()), sent); // every name, no numbered copies, no leftovers
    for (const QString &rel : sent) {
        ASSERT_EQ(
            hashOf(b->receiveDir() + u'/' + rel), hashOf(source(QStringLiteral("many/") + rel)))
            << rel.toStdString();
    }
}

// More files than an answer of 1 MiB can grant (about 70 bytes of file id and token each):
// the sender takes an answer as large as the files it offered call for.
TEST_F(TransferE2e, SixteenThousandFilesArriveInOneSession)
{
    constexpr int kFiles = 16500;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = source(QStringLiteral("lots/d%1/f%2.txt").arg(i % 100).arg(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(i)) > 0);
    }
    auto b = startReceiver();
    auto a = runSender(
        {QStringLiteral("--send"), kB, QStringLiteral("--dir"), source(QStringLiteral("lots"))});
    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 280s)) << a->output().toStdString();
    EXPECT_TRUE(a->output().contains(QStringLiteral(", 16500 ok, 0 failed, 0 skipped, ")))
        << a->output().right(3000).toStdString();
    ASSERT_TRUE(b->waitFor(QStringLiteral("[STATS] receive finished with")));

    const QStringList sent = filesUnder(source(QStringLiteral("lots")));
    ASSERT_EQ(sent.size(), kFiles);
    ASSERT_EQ(filesUnder(b->receiveDir()), sent);
    for (const QString &rel : sent) {
        QFile got(b->receiveDir() + u'/' + rel);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly)) << rel.toStdString();
        ASSERT_EQ(got.readAll(), rel.section(u'f', -1).section(u'.', 0, 0).toUtf8())
            << rel.toStdString();
    }
}

TEST_F(TransferE2e, AWrongPinIsRefusedThenTheRightOneAccepted)
{
    writeFile(source(QStringLiteral("secret.txt")), 4096, 's');
    const QByteArray hash = QCryptographicHash::hash("4242", QCryptographicHash::Sha1).toHex();
    auto b = startReceiver(
        {}, QByteArray("{\"password_hash\":\"") + hash + "\",\"password_num\":true}");
    auto a = runSender({QStringLiteral("--password"), QStringLiteral("1111"),
        QStringLiteral("--password"), QStringLiteral("4242"), QStringLiteral("--send"), kB,
        QStringLiteral("--file"), source(QStringLiteral("secret.txt"))});
    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"))) << a->output().toStdString();
    EXPECT_TRUE(a->output().contains(QStringLiteral("PEER prompt password first=true pin=true")));
    EXPECT_TRUE(a->output().contains(QStringLiteral("PEER prompt password first=false pin=true")));
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/secret.txt")),
        hashOf(source(QStringLiteral("secret.txt"))));
}

TEST_F(TransferE2e, OverwritePromptBothWays)
{
    writeFile(source(QStringLiteral("same.txt")), 2048, 'n');
    auto b = startReceiver();
    writeFile(b->receiveDir() + QStringLiteral("/same.txt"), 100, 'o');
    const QByteArray old = hashOf(b->receiveDir() + QStringLiteral("/same.txt"));

    auto no
        = runSender({QStringLiteral("--overwrite"), QStringLiteral("no"), QStringLiteral("--send"),
            kB, QStringLiteral("--file"), source(QStringLiteral("same.txt"))});
    ASSERT_TRUE(no->waitFor(QStringLiteral("PEER send-done"))) << no->output().toStdString();
    EXPECT_TRUE(no->output().contains(QStringLiteral("PEER prompt overwrite same.txt")));
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/same.txt")), old);
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/same-2.txt")),
        hashOf(source(QStringLiteral("same.txt"))));

    auto yes
        = runSender({QStringLiteral("--overwrite"), QStringLiteral("yes"), QStringLiteral("--send"),
            kB, QStringLiteral("--file"), source(QStringLiteral("same.txt"))});
    ASSERT_TRUE(yes->waitFor(QStringLiteral("PEER send-done"))) << yes->output().toStdString();
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/same.txt")),
        hashOf(source(QStringLiteral("same.txt"))));
}

// The cancel comes half a second in: well inside the upload of 1 GiB, which takes more than
// a second even at full speed on a quiet machine.
TEST_F(TransferE2e, CancelsFromEitherSideLeaveNothingPartial)
{
    writeFile(source(QStringLiteral("big.bin")), qint64(1) << 30, 'g');
    {
        auto b = startReceiver();
        auto a = runSender(
            {QStringLiteral("--cancel-after-ms"), QStringLiteral("500"), QStringLiteral("--send"),
                kB, QStringLiteral("--file"), source(QStringLiteral("big.bin"))});
        ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 120s))
            << a->output().toStdString();
        EXPECT_TRUE(a->output().contains(QStringLiteral("[STATS] send canceled-by-sender")));
        // The aborted upload connection usually reaches the receiver before the sender's
        // cancel request, so the receiver may end the session as failed rather than
        // cancelled; either way it ends and keeps nothing.
        ASSERT_TRUE(b->waitFor(QStringLiteral("[STATS] receive "))) << b->output().toStdString();
        EXPECT_TRUE(
            test::waitUntil([&] { return uploadLeftovers(b->receiveDir()).isEmpty(); }, 10s));
        EXPECT_FALSE(QFile::exists(b->receiveDir() + QStringLiteral("/big.bin")));
    }
    {
        auto b
            = startReceiver({QStringLiteral("--cancel-receive-after-ms"), QStringLiteral("500")});
        auto a = runSender({QStringLiteral("--send"), kB, QStringLiteral("--file"),
            source(QStringLiteral("big.bin"))});
        ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 120s))
            << a->output().toStdString();
        EXPECT_TRUE(a->output().contains(QStringLiteral("[STATS] send canceled with")))
            << a->output().toStdString();
        EXPECT_TRUE(b->output().contains(QStringLiteral("PEER canceled-receive")));
        EXPECT_TRUE(
            test::waitUntil([&] { return uploadLeftovers(b->receiveDir()).isEmpty(); }, 10s));
        EXPECT_FALSE(QFile::exists(b->receiveDir() + QStringLiteral("/big.bin")));
    }
}

// A receiver killed during an upload leaves its hidden temporary file behind; its next start
// removes it before serving, and leaves alone what only looks like one.
TEST_F(TransferE2e, TheNextStartSweepsWhatAKilledUploadLeft)
{
    writeFile(source(QStringLiteral("docs/big.bin")), largeSize(qint64(512) << 20), 'k');
    auto b = startReceiver();
    const QString kept = b->receiveDir() + QStringLiteral("/notes.uploading");
    writeFile(kept, 10, 'n');
    auto a = runSender(
        {QStringLiteral("--send"), kB, QStringLiteral("--dir"), source(QStringLiteral("docs"))});
    ASSERT_TRUE(test::waitUntil([&] { return uploadLeftovers(b->receiveDir()).size() == 2; }, 60s))
        << b->output().toStdString();
    b->kill();
    const QStringList left = uploadLeftovers(b->receiveDir());
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();

    ASSERT_TRUE(b->start());
    ASSERT_TRUE(
        test::waitUntil([&] { return b->output().count(QStringLiteral("PEER ready")) == 2; }, 60s))
        << b->output().toStdString();
    EXPECT_EQ(uploadLeftovers(b->receiveDir()), QStringList {QStringLiteral("notes.uploading")});
    EXPECT_TRUE(b->output().contains(
        QStringLiteral("Removed 1 unfinished upload file(s) left by an earlier run")))
        << b->output().toStdString();
}

// A large file travels in many body reads and batched writes; it must arrive whole.
TEST_F(TransferE2e, ALargeFileArrivesWhole)
{
    writeFile(source(QStringLiteral("large.bin")), largeSize(qint64(256) << 20), 'L');
    auto b = startReceiver();
    auto a = runSender({QStringLiteral("--send"), kB, QStringLiteral("--file"),
        source(QStringLiteral("large.bin"))});
    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 120s)) << a->output().toStdString();
    ASSERT_TRUE(b->waitFor(QStringLiteral("PEER received"))) << b->output().toStdString();
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/large.bin")),
        hashOf(source(QStringLiteral("large.bin"))));
    EXPECT_TRUE(uploadLeftovers(b->receiveDir()).isEmpty());
}

// One address holds 150 connections that trickle request bodies (one byte every few
// seconds); a paired peer from another address still pairs and uploads meanwhile.
TEST_F(TransferE2e, TricklingConnectionsFromOneAddressLockNobodyOut)
{
    NetworkNamespace nsC {QStringLiteral("pct")};
    ASSERT_TRUE(nsC.isValid());
    ASSERT_TRUE(nsC.linkTo(nsB, QStringLiteral("10.85.0.1/24"), QStringLiteral("10.85.0.2/24")));
    writeFile(source(QStringLiteral("during.bin")), 2 * 1024 * 1024 + 5, 'd');

    auto b = startReceiver();
    QProcess attacker;
    attacker.setProcessChannelMode(QProcess::MergedChannels);
    attacker.start(QStringLiteral("ip"),
        {"netns", "exec", nsC.name(), "python3", "-u",
            QStringLiteral(PARCELO_SOURCE_DIR "/tests/e2e/support/trickle.py"), "10.85.0.2",
            "41284", "150", "3"});
    ASSERT_TRUE(attacker.waitForStarted(10000));
    QByteArray attack;
    // The attacker gets its share of the server and not more.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            attack += attacker.readAll();
            return attack.contains("TRICKLE open 16\n");
        },
        30s))
        << attack.toStdString();

    auto a = runSender({QStringLiteral("--send"), kB, QStringLiteral("--file"),
        source(QStringLiteral("during.bin"))});
    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 120s)) << a->output().toStdString();
    ASSERT_TRUE(b->waitFor(QStringLiteral("PEER received"))) << b->output().toStdString();
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/during.bin")),
        hashOf(source(QStringLiteral("during.bin"))));
    attack += attacker.readAll();
    EXPECT_FALSE(attack.contains("TRICKLE open 17")) << attack.toStdString();
    EXPECT_EQ(attacker.state(), QProcess::Running) << attack.toStdString();
    attacker.kill();
    attacker.waitForFinished(5000);
}

// Uploads that outlast the receiver's grace time for slow bodies. The sender and the
// receiver reach each other through a third namespace that routes between them, as a Wi-Fi
// access point would: it passes the sender's packets at a given rate (token bucket) and can
// drop every packet both ways for a while. Packets lost there are silence to both hosts'
// TCP; a queue on a host's own interface would report its drops to that host's TCP at once,
// which gives up within seconds. (A packet queue of length 0 drops all it is given; this
// kernel has no netem.)
class SlowLinkE2e : public TransferE2e
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(nsA.isValid() && nsB.isValid() && hub.isValid());
        ASSERT_TRUE(
            nsA.linkTo(hub, QStringLiteral("10.86.0.1/24"), QStringLiteral("10.86.0.254/24")));
        ASSERT_TRUE(
            hub.linkTo(nsB, QStringLiteral("10.87.0.254/24"), QStringLiteral("10.87.0.2/24")));
        ASSERT_TRUE(nsA.exec({"ip", "route", "add", "default", "via", "10.86.0.254"}));
        ASSERT_TRUE(nsB.exec({"ip", "route", "add", "default", "via", "10.87.0.254"}));
        ASSERT_TRUE(hub.exec({"sh", "-c", "echo 1 > /proc/sys/net/ipv4/ip_forward"}));
        ASSERT_TRUE(sources.isValid());
    }

    bool limitTo(qint64 kilobitsPerSecond)
    {
        // The bucket's own queue is replaced by one that can be made to drop everything.
        return tc({"qdisc", "add", "dev", towardsReceiver(), "root", "handle", "1:", "tbf", "rate",
                   QString::number(kilobitsPerSecond) + "kbit", "burst", "64kb", "latency",
                   "200ms"})
            && tc(receiverQueue("add", kQueuePackets));
    }

    bool setDark(bool dark)
    {
        return tc(receiverQueue("change", dark ? 0 : kQueuePackets))
            && tc(dark ? QStringList {"qdisc", "add", "dev", towardsSender(), "root", "pfifo",
                      "limit", "0"}
                       : QStringList {"qdisc", "del", "dev", towardsSender(), "root"});
    }

    static inline const QString kRoutedB = QStringLiteral("10.87.0.2:41284");
    NetworkNamespace hub {QStringLiteral("pch")};

private:
    static constexpr int kQueuePackets = 1000;

    QString towardsSender() const { return hub.interfaces().value(0); }
    QString towardsReceiver() const { return hub.interfaces().value(1); }
    QStringList receiverQueue(const QString &verb, int packets) const
    {
        return {"qdisc", verb, "dev", towardsReceiver(), "parent", "1:1", "handle", "10:", "pfifo",
            "limit", QString::number(packets)};
    }
    bool tc(const QStringList &arguments) const
    {
        return hub.exec(QStringList {QStringLiteral("tc")} + arguments);
    }
};

// The body takes ~35 s; the sanitizer pass divides the rate with the file size, so the
// upload lasts as long there and the same behaviour is proven.
constexpr qint64 kShapedKilobitsPerSecond = 16000;
constexpr qint64 kShapedFileBytes = qint64(64) << 20;

TEST_F(SlowLinkE2e, AnUploadOverASlowLinkArrivesWhole)
{
    ASSERT_TRUE(limitTo(kShapedKilobitsPerSecond / sizeDivisor()));
    writeFile(source(QStringLiteral("slow.bin")), kShapedFileBytes / sizeDivisor(), 's');
    auto b = startReceiver();
    QElapsedTimer elapsed;
    elapsed.start();
    auto a = runSender({QStringLiteral("--send"), kRoutedB, QStringLiteral("--file"),
                           source(QStringLiteral("slow.bin"))},
        nullptr, kRoutedB);
    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 150s)) << a->output().toStdString();
    EXPECT_GE(elapsed.elapsed(), 30000) << "the link was not shaped: the test proves nothing";
    EXPECT_TRUE(a->output().contains(QStringLiteral(", 1 ok, 0 failed, 0 skipped, ")))
        << a->output().toStdString();
    ASSERT_TRUE(b->waitFor(QStringLiteral("PEER received"))) << b->output().toStdString();
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/slow.bin")),
        hashOf(source(QStringLiteral("slow.bin"))));
    EXPECT_TRUE(uploadLeftovers(b->receiveDir()).isEmpty());
}

// The link passes nothing for 15 s in the middle of the upload: the bytes that came before
// earned the time, and TCP carries on when the link is back.
TEST_F(SlowLinkE2e, AnUploadWhoseLinkGoesDarkForAWhileArrivesWhole)
{
    ASSERT_TRUE(limitTo(kShapedKilobitsPerSecond / sizeDivisor()));
    const qint64 size = kShapedFileBytes / sizeDivisor();
    writeFile(source(QStringLiteral("fading.bin")), size, 'f');
    auto b = startReceiver();
    auto a = runSender({QStringLiteral("--send"), kRoutedB, QStringLiteral("--file"),
                           source(QStringLiteral("fading.bin"))},
        nullptr, kRoutedB);
    ASSERT_TRUE(
        test::waitUntil([&] { return sizeOfUploadInProgress(b->receiveDir()) >= size / 4; }, 60s))
        << b->output().toStdString();

    ASSERT_TRUE(setDark(true));
    QTest::qWait(3000); // what was in flight has landed
    const qint64 before = sizeOfUploadInProgress(b->receiveDir());
    QTest::qWait(12000);
    const qint64 after = sizeOfUploadInProgress(b->receiveDir());
    ASSERT_TRUE(setDark(false));
    EXPECT_EQ(after, before) << "bytes passed while the link was dark";
    EXPECT_LT(after, size);

    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 180s)) << a->output().toStdString();
    EXPECT_TRUE(a->output().contains(QStringLiteral(", 1 ok, 0 failed, 0 skipped, ")))
        << a->output().toStdString();
    ASSERT_TRUE(b->waitFor(QStringLiteral("PEER received"))) << b->output().toStdString();
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/fading.bin")),
        hashOf(source(QStringLiteral("fading.bin"))));
    EXPECT_TRUE(uploadLeftovers(b->receiveDir()).isEmpty());
}

// While B receives from A, a third peer C is told 409 and nothing of it is stored; A's
// transfer goes on. A's upload crosses the shaped link and lasts ~35 s, so B is still busy
// with it however long C takes to start on a loaded machine or under the sanitizers.
TEST_F(SlowLinkE2e, ASecondSenderIsToldBusy)
{
    NetworkNamespace nsC {QStringLiteral("pcc")};
    ASSERT_TRUE(nsC.isValid());
    ASSERT_TRUE(nsC.linkTo(nsB, QStringLiteral("10.84.0.1/24"), QStringLiteral("10.84.0.2/24")));
    ASSERT_TRUE(limitTo(kShapedKilobitsPerSecond / sizeDivisor()));
    writeFile(source(QStringLiteral("long.bin")), kShapedFileBytes / sizeDivisor(), 'x');
    writeFile(source(QStringLiteral("other.txt")), 1000, 'c');

    auto b = startReceiver();
    auto a = runSender({QStringLiteral("--send"), kRoutedB, QStringLiteral("--file"),
                           source(QStringLiteral("long.bin"))},
        nullptr, kRoutedB);
    ASSERT_TRUE(b->waitFor(QStringLiteral("Upload started"), 60s)) << b->output().toStdString();
    auto c = runSender({QStringLiteral("--send"), QStringLiteral("10.84.0.2:41284"),
                           QStringLiteral("--file"), source(QStringLiteral("other.txt"))},
        &nsC, QStringLiteral("10.84.0.2:41284"));
    ASSERT_TRUE(c->waitFor(QStringLiteral("PEER send-done"), 60s)) << c->output().toStdString();
    EXPECT_TRUE(c->output().contains(QStringLiteral(": Busy with another request")))
        << c->output().toStdString();
    EXPECT_FALSE(QFile::exists(b->receiveDir() + QStringLiteral("/other.txt")));

    ASSERT_TRUE(a->waitFor(QStringLiteral("PEER send-done"), 150s)) << a->output().toStdString();
    EXPECT_FALSE(a->output().contains(QStringLiteral("Busy with another request")))
        << a->output().toStdString();
    ASSERT_TRUE(b->waitFor(QStringLiteral("PEER received"))) << b->output().toStdString();
    EXPECT_EQ(hashOf(b->receiveDir() + QStringLiteral("/long.bin")),
        hashOf(source(QStringLiteral("long.bin"))));
}

} // namespace
