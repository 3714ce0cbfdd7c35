// The show request that a second start sends to the running instance, against a port whose
// holder accepts the connection and never speaks TLS: the connect phase times out and the
// request answers "no", with the client dropped right after (it once was freed under the
// reply's own abort and crashed the start-up).
#include "net/http/showrequest.h"
#include "support/clientfixtures.h"
#include "testutil.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace parcelo {
namespace {

using test::runTask;

TEST(ShowRequest, ASilentPortHolderMeansNoRunningInstance)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> accepted;
    QObject::connect(&holder, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = holder.nextPendingConnection())
            accepted.append(socket); // kept open, never answered
    });
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(runTask(sendShowRequest(holder.serverPort(), test::fixtureIdentity()))) << i;
    EXPECT_FALSE(accepted.isEmpty());
}

} // namespace
} // namespace parcelo
