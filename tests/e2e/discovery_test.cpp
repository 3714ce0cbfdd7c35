// Two real parcelo processes, each in its own network namespace on one bridged 10.x
// network, find each other with one discovery method switched on at a time. B's view is
// read from its console (-v), where every network-log line appears on the "Network" logger.

#include "netns.h"
#include "support/parceloprocess.h"
#include "testutil.h"
#include "tools.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

using namespace parcelo::e2e;
using namespace parcelo::test;
using namespace std::chrono_literals;

namespace {

// Every discovery method off; a test switches on the ones it exercises.
QByteArray preferences(const QString &alias, const QJsonObject &switches)
{
    QJsonObject prefs {{QStringLiteral("version"), 3}, {QStringLiteral("alias"), alias},
        {QStringLiteral("welcome_completed"), true}, {QStringLiteral("multicast_scan"), false},
        {QStringLiteral("mdns_scan"), false}, {QStringLiteral("full_net_scan"), false}};
    for (auto it = switches.begin(); it != switches.end(); ++it)
        prefs.insert(it.key(), it.value());
    return QJsonDocument(prefs).toJson();
}

// One parcelo process inside a lab host, with its own home and the host's private system
// bus (for DNS-SD). Ended with SIGTERM, then SIGKILL, when the test lets go of it.
class LabParcelo
{
public:
    LabParcelo(NetnsLab &lab, int host, const QString &alias, const QJsonObject &switches)
        : m_lab(lab)
        , m_host(host)
    {
        m_ok = m_home.isValid() && m_home.writePreferences(preferences(alias, switches));
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(
            &m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
    }
    ~LabParcelo()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, 5s)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start()
    {
        if (!m_ok)
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.configHome());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.dataHome());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.dataHome());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_process.setProcessEnvironment(env);
        QDir().mkpath(m_home.dataHome());
        const QStringList argv = m_lab.wrap(m_host, {parceloBinary(), QStringLiteral("-v")});
        m_process.start(argv.first(), argv.mid(1));
        return m_process.waitForStarted(10000);
    }

    bool waitFor(const QString &text, std::chrono::milliseconds timeout = 30s)
    {
        return waitUntil(
                   [&] {
                       return output().contains(text) || m_process.state() == QProcess::NotRunning;
                   },
                   timeout)
            && output().contains(text);
    }
    void terminate()
    {
        if (m_process.state() != QProcess::NotRunning)
            ::kill(pid_t(m_process.processId()), SIGTERM);
    }
    QString output() const { return QString::fromUtf8(m_output); }
    QString ip() const { return m_lab.host(m_host).ip; }
    QString fingerprint() const
    {
        return QJsonDocument::fromJson(m_home.readPreferences())
            .object()
            .value(QStringLiteral("fingerprint"))
            .toString();
    }

private:
    NetnsLab &m_lab;
    int m_host;
    ParceloHome m_home;
    QProcess m_process;
    QByteArray m_output;
    bool m_ok = false;
};

class DiscoveryE2eTest : public ::testing::Test
{
protected:
    void startLab(bool withAvahi)
    {
        if (const auto reason = NetnsLab::skipReason())
            GTEST_SKIP() << qPrintable(*reason);
        ASSERT_TRUE(hasTools(NetnsLab::requiredTools(withAvahi)));
        lab = std::make_unique<NetnsLab>(NetnsLab::Options {2, withAvahi});
        ASSERT_TRUE(lab->start()) << qPrintable(lab->error());
    }

    // A first, then B; both serving before the test goes on. Its assertions end only this
    // helper: callers wrap it in ASSERT_NO_FATAL_FAILURE so a failed start stops the test.
    void startPeers(const QJsonObject &aSwitches, const QJsonObject &bSwitches)
    {
        a = std::make_unique<LabParcelo>(*lab, 0, QStringLiteral("Alpha"), aSwitches);
        ASSERT_TRUE(a->start());
        ASSERT_TRUE(a->waitFor(QStringLiteral("Server started."))) << qPrintable(a->output());
        b = std::make_unique<LabParcelo>(*lab, 1, QStringLiteral("Bravo"), bSwitches);
        ASSERT_TRUE(b->start());
        ASSERT_TRUE(b->waitFor(QStringLiteral("Server started."))) << qPrintable(b->output());
    }

    QString discoveredA() const { return QStringLiteral("[TCP] Discovered Alpha, ") + a->ip(); }

    // The UDP listener starts with the discovery restart that follows the first network
    // state; an application that never restarts discovery never hears announcements.
    bool listening(LabParcelo &peer)
    {
        return peer.waitFor(QStringLiteral(" multicast listener on "), 10s);
    }

    // Declared first, so the processes end before their namespaces go.
    std::unique_ptr<NetnsLab> lab;
    std::unique_ptr<LabParcelo> a;
    std::unique_ptr<LabParcelo> b;

    void TearDown() override
    {
        b.reset();
        a.reset();
        lab.reset();
    }
};

const QJsonObject kMulticastOnly {{QStringLiteral("multicast_scan"), true}};

TEST_F(DiscoveryE2eTest, MulticastFindsThePeerAndItsExitAnnouncementRemovesIt)
{
    startLab(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(startPeers(kMulticastOnly, kMulticastOnly));
    ASSERT_TRUE(listening(*a) && listening(*b)) << qPrintable(b->output());
    ASSERT_TRUE(b->waitFor(discoveredA())) << qPrintable(b->output());

    a->terminate();
    EXPECT_TRUE(b->waitFor(QStringLiteral("[UDP] Exit announcement from ") + a->ip()))
        << qPrintable(b->output());
}

TEST_F(DiscoveryE2eTest, ConfiguredRangeFindsThePeer)
{
    startLab(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString base = QString(lab->host(0).ip).section(u'.', 0, 2);
    const QJsonObject rangeOnly {{QStringLiteral("full_net_scan"), true},
        {QStringLiteral("scan_ip_range"), QString(base + QStringLiteral(".1-20"))}};
    ASSERT_NO_FATAL_FAILURE(startPeers({}, rangeOnly));
    EXPECT_TRUE(b->waitFor(discoveredA())) << qPrintable(b->output());
}

TEST_F(DiscoveryE2eTest, DnsSdFindsThePeer)
{
    startLab(true);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QJsonObject mdnsOnly {{QStringLiteral("mdns_scan"), true}};
    ASSERT_NO_FATAL_FAILURE(startPeers(mdnsOnly, mdnsOnly));
    EXPECT_TRUE(b->waitFor(discoveredA(), 60s)) << qPrintable(b->output());
}

TEST_F(DiscoveryE2eTest, PeerWhoseCertificateDoesNotMatchTheAnnouncedFingerprintIsRefused)
{
    startLab(false);
    if (IsSkipped() || HasFatalFailure())
        return;
    // A announces nothing itself; a forged announcement from its address claims a
    // fingerprint that A's certificate does not have.
    ASSERT_NO_FATAL_FAILURE(startPeers({}, kMulticastOnly));
    ASSERT_TRUE(listening(*b)) << qPrintable(b->output());
    const QString forged = QStringLiteral("F10|%1|41284").arg(QString(40, u'0'));
    const QString send = QStringLiteral("import socket\n"
                                        "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                        "s.sendto(b'%1', ('%2', 41284))\n")
                             .arg(forged, b->ip());
    const NetnsLab::Result sent
        = lab->run(0, {QStringLiteral("python3"), QStringLiteral("-c"), send});
    ASSERT_EQ(sent.exitCode, 0) << sent.err.constData();

    ASSERT_TRUE(b->waitFor(QStringLiteral("[UDP] Announcement from ") + a->ip()))
        << qPrintable(b->output());
    EXPECT_TRUE(b->waitFor(QStringLiteral("[TCP] Failed /HELLO to ") + a->ip()))
        << qPrintable(b->output());
    EXPECT_FALSE(b->output().contains(discoveredA())) << qPrintable(b->output());
}

} // namespace
