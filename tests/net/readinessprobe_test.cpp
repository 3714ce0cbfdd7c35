// The start-up readiness probe against a port whose holder accepts the connection and never
// speaks TLS: the connect limit runs out and aborts the request. The aborted request once
// finished inside its own abort(), and the probe then freed the request and its timer while
// Qt was still running code inside them (caught by the sanitizer build, which runs this too).
#include "net/server/readinessprobe.h"
#include "testutil.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace parcelo {
namespace {

TEST(ReadinessProbe, ASilentListenerTimesOutWithoutTouchingFreedMemory)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> accepted;
    QObject::connect(&holder, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = holder.nextPendingConnection())
            accepted.append(socket); // kept open, never answered
    });
    // The attempts as waitUntilReady makes them: each probe is dropped as soon as it failed,
    // and the next one starts on its heels.
    QStringList errors;
    auto probe = [&]() -> QCoro::Task<> {
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                co_await fetchOwnInfoStatus(
                    holder.serverPort(), QStringLiteral("ab12"), kReadinessConnectTimeout);
                errors.append(QStringLiteral("answered"));
            } catch (const std::exception &error) {
                errors.append(QString::fromUtf8(error.what()));
            }
        }
    };
    test::runTask(probe());
    ASSERT_EQ(errors.size(), 3);
    for (const QString &error : errors)
        EXPECT_TRUE(error.contains(QStringLiteral("timed out after 500 ms")))
            << error.toStdString();
    EXPECT_FALSE(accepted.isEmpty());
}

} // namespace
} // namespace parcelo
