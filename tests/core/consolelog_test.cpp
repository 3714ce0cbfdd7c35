// The console listener gathers the lines of one pass of the event loop into one write. These
// run this test program again as a child that logs, and read what reaches its console.
#include "core/log/logger.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace Qt::StringLiterals;

namespace {

constexpr char kChildMode[] = "PARCELO_CONSOLE_LOG_CHILD";

QStringList messagesOf(const QByteArray &console)
{
    QStringList out;
    for (const QByteArray &line : console.split('\n')) {
        const qsizetype at = line.indexOf("] [Test] ");
        if (at >= 0)
            out << QString::fromUtf8(line.mid(at + 9));
    }
    return out;
}

QProcess *startChild(const char *mode)
{
    auto *child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildMode), QString::fromLatin1(mode));
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(),
        {u"--gtest_filter=ConsoleLogChild.*"_s, u"--gtest_brief=1"_s});
    return child;
}

} // namespace

// Not a test of its own: the child's part of the tests below.
TEST(ConsoleLogChild, Logs)
{
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "runs as a child of the console tests";
    Logger::setRootLevel(LogLevel::Info);
    Logger::setListener(printLogRecord);
    const Logger logger(u"Test"_s);
    if (mode == "exit") {
        // The loop never runs again: exit must still write everything, in order.
        logger.info(u"one"_s);
        logger.info(u"two"_s);
        logger.warning(u"three"_s, u"detail"_s);
        logger.info(u"four"_s);
        std::exit(0);
    }
    // A line logged while the loop runs reaches the console while the process still runs.
    logger.info(u"while running"_s);
    QTimer::singleShot(30000, [] { std::exit(0); });
    QCoreApplication::exec();
}

TEST(ConsoleLog, NothingIsLostAtExitAndWarningsKeepTheOrder)
{
    std::unique_ptr<QProcess> child(startChild("exit"));
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(child->exitCode(), 0);
    const QByteArray console = child->readAllStandardOutput();
    EXPECT_EQ(messagesOf(console), (QStringList {u"one"_s, u"two"_s, u"three"_s, u"four"_s}))
        << console.toStdString();
    EXPECT_TRUE(console.contains("three\ndetail\n")) << console.toStdString();
}

TEST(ConsoleLog, ALineReachesTheConsoleWhileTheLoopRuns)
{
    std::unique_ptr<QProcess> child(startChild("loop"));
    QByteArray console;
    while (!messagesOf(console).contains(u"while running"_s) && child->waitForReadyRead(20000))
        console += child->readAllStandardOutput();
    EXPECT_EQ(child->state(), QProcess::Running) << "the line came only at exit";
    EXPECT_EQ(messagesOf(console), QStringList {u"while running"_s}) << console.toStdString();
    child->kill();
    child->waitForFinished();
}
