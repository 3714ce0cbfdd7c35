// The real interface list and kernel change events, in a network namespace of the
// test's own: the links it adds never exist anywhere else.

#include "net/network/netlinkconnectivitymonitor.h"
#include "net/network/networkstateservice.h"
#include "testutil.h"

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sched.h>

using namespace parcelo;
using namespace parcelo::test;

namespace {

bool enterOwnNetworkNamespace()
{
    // Only the calling thread moves, and processes it starts afterwards inherit the namespace, so
    // the ip commands act there too. A fresh namespace holds just a loopback that is down.
    return ::unshare(CLONE_NEWNET) == 0;
}

bool ip(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    // A program that cannot start also ends here as false, because waitForFinished fails for it.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

bool addLink(const QString &address)
{
    // A veth has carrier only while both ends are up, so pcs1 is raised as well although just pcs0
    // gets an address. The chain stops at the first command that fails.
    return ip({"link", "add", "pcs0", "type", "veth", "peer", "name", "pcs1"})
        && ip({"addr", "add", address, "dev", "pcs0"}) && ip({"link", "set", "pcs1", "up"})
        && ip({"link", "set", "pcs0", "up"});
}

TEST(NetworkStateNetlinkTest, ANewAddressReachesTheStateAfterTheDebounce)
{
    if (!enterOwnNetworkNamespace())
        GTEST_SKIP() << "needs CAP_SYS_ADMIN for a private network namespace";

    // Built after the switch, since a netlink socket stays tied to the namespace it was opened in.
    NetworkStateService service;
    service.dispatch(RefreshNetworkStateAction {});
    EXPECT_TRUE(service.state().initialized);
    EXPECT_TRUE(service.state().localIps.isEmpty());

    ASSERT_TRUE(addLink(QStringLiteral("10.201.0.2/24")));
    // Nothing is dispatched after the link appears, so the new list can only come from a kernel
    // event.
    EXPECT_TRUE(waitUntil([&] { return service.state().localIps == QStringList {"10.201.0.2"}; }));

    // Deleting one end of a veth removes its peer and the address too.
    ASSERT_TRUE(ip({"link", "del", "pcs0"}));
    EXPECT_TRUE(waitUntil([&] { return service.state().localIps.isEmpty(); }));
}

TEST(NetworkStateNetlinkTest, MonitorReportsConnectedLinksOnly)
{
    if (!enterOwnNetworkNamespace())
        GTEST_SKIP() << "needs CAP_SYS_ADMIN for a private network namespace";

    NetlinkConnectivityMonitor monitor;
    ASSERT_TRUE(monitor.start());
    QSignalSpy spy(&monitor, &ConnectivityMonitor::connectionsChanged);
    ASSERT_TRUE(ip({"link", "set", "lo", "up"}));
    ASSERT_TRUE(addLink(QStringLiteral("10.201.0.3/24")));
    // Loopback is never a connection; the veth end counts once it is up with carrier.
    const QStringList expected {"ethernet pcs0 10.201.0.3"};
    // Link and address changes arrive in steps, so only the latest signal is compared and earlier
    // partial lists are let through.
    EXPECT_TRUE(
        waitUntil([&] { return !spy.isEmpty() && spy.last().at(0).toStringList() == expected; }));
    EXPECT_EQ(monitor.currentConnections(), expected);
}

} // namespace
