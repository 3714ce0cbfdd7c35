// Two peers in two network namespaces of the test's own, joined by a veth pair: one
// announces, the other's listener hears it. Nothing here touches the host's links.

#include "core/log/networklogservice.h"
#include "multicastfakes.h"
#include "net/multicast/multicastservice.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

bool ip(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Two namespaces named after this process, so parallel runs never meet; both go away
// (with their veth ends) when the fixture ends, also after a failed assertion.
class TwoHosts
{
public:
    TwoHosts()
        : a(QStringLiteral("pcmA%1").arg(::getpid()))
        , b(QStringLiteral("pcmB%1").arg(::getpid()))
        , linkA(QStringLiteral("pma%1").arg(::getpid() % 100000))
        , linkB(QStringLiteral("pmb%1").arg(::getpid() % 100000))
    {
        remove();
        ok = ip({"netns", "add", a}) && ip({"netns", "add", b})
            && ip(
                {"-n", a, "link", "add", linkA, "type", "veth", "peer", "name", linkB, "netns", b})
            && ip({"-n", a, "addr", "add", "10.203.0.1/24", "dev", linkA})
            && ip({"-n", b, "addr", "add", "10.203.0.2/24", "dev", linkB})
            && ip({"-n", a, "link", "set", linkA, "up"})
            && ip({"-n", b, "link", "set", linkB, "up"})
            && ip({"-n", a, "route", "add", "224.0.0.0/4", "dev", linkA})
            && ip({"-n", b, "route", "add", "224.0.0.0/4", "dev", linkB});
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    }
    ~TwoHosts()
    {
        if (m_home >= 0) {
            ::setns(m_home, CLONE_NEWNET);
            ::close(m_home);
        }
        remove();
    }

    // Sockets and interface lists made after this belong to that namespace.
    bool enter(const QString &name)
    {
        const int fd = ::open(QStringLiteral("/run/netns/%1").arg(name).toLocal8Bit().constData(),
            O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool entered = ::setns(fd, CLONE_NEWNET) == 0;
        ::close(fd);
        return entered;
    }
    bool leave() { return m_home >= 0 && ::setns(m_home, CLONE_NEWNET) == 0; }

    const QString a, b, linkA, linkB;
    bool ok = false;

private:
    void remove()
    {
        QProcess::execute(QStringLiteral("ip"), {"netns", "del", a});
        QProcess::execute(QStringLiteral("ip"), {"netns", "del", b});
    }

    int m_home = -1;
};

struct Peer
{
    explicit Peer(const QString &fingerprint)
        : service(environment, networkLog, &sink)
    {
        environment.fingerprint = fingerprint;
        environment.settings.multicastPort = 53999;
    }

    QStringList lines() const
    {
        QStringList result;
        for (const LogEntry &entry : *networkLog.state())
            result << entry.log;
        return result;
    }

    FakeMulticastEnvironment environment;
    NetworkLogService networkLog;
    FakePeerSink sink;
    MulticastService service;
};

TEST(MulticastTwoHostsTest, ListenersHearOnlyTheirGroupOnASharedPort)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for network namespaces";
    TwoHosts hosts;
    ASSERT_TRUE(hosts.ok) << "could not build the two namespaces";

    const QString fingerprintA(40, u'a');
    const QString fingerprintB(40, u'b');
    const QString fingerprintC(40, u'c');
    const QString otherGroup = QStringLiteral("224.0.0.193");

    // Three listeners on one port in host A: two on the default group, one on another.
    ASSERT_TRUE(hosts.enter(hosts.a));
    Peer listener(fingerprintA);
    Peer sameGroup(fingerprintA);
    Peer otherGroupListener(fingerprintA);
    otherGroupListener.environment.settings.group = otherGroup;
    runTask(listener.service.startListener());
    runTask(sameGroup.service.startListener());
    runTask(otherGroupListener.service.startListener());

    // Host B announces on the default group, leaves, then a second peer there
    // announces on the other group.
    ASSERT_TRUE(hosts.enter(hosts.b));
    Peer announcer(fingerprintB);
    announcer.environment.serverPort = 41300;
    runTask(announcer.service.announce(false, true));
    runTask(announcer.service.announceExit());
    Peer otherAnnouncer(fingerprintC);
    otherAnnouncer.environment.settings.group = otherGroup;
    otherAnnouncer.environment.serverPort = 41301;
    runTask(otherAnnouncer.service.announce(false, true));
    ASSERT_TRUE(hosts.leave());

    EXPECT_EQ(listener.lines(),
        QStringList {"[UDP] Starting multicast listener on 53999 via " + hosts.linkA});
    EXPECT_EQ(announcer.lines(),
        (QStringList {
            "[UDP] Announcement to 224.0.0.192:53999; TCP endpoint 41300 via " + hosts.linkB,
            "[UDP] Exit announcement to 224.0.0.192:53999 via " + hosts.linkB}));

    // One link, one sender: each socket receives in sending order, so once a listener
    // has seen the last datagram meant for it, anything wrongly delivered would be there.
    const QStringList expected {"mark " + fingerprintB, "confirm 10.203.0.2:41300 " + fingerprintB,
        "remove 10.203.0.2 " + fingerprintB};
    const QStringList expectedOther {
        "mark " + fingerprintC, "confirm 10.203.0.2:41301 " + fingerprintC};
    EXPECT_TRUE(waitUntil([&] {
        return listener.sink.calls.size() >= 3 && sameGroup.sink.calls.size() >= 3
            && otherGroupListener.sink.calls.size() >= 2;
    }));
    EXPECT_EQ(listener.sink.calls, expected);
    EXPECT_EQ(sameGroup.sink.calls, expected);
    EXPECT_EQ(otherGroupListener.sink.calls, expectedOther);
    EXPECT_TRUE(runTask(listener.service.stopListener()));
}

} // namespace
