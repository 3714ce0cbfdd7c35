#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every test binary runs GoogleTest inside a Qt application object so that event loops,
// timers and sockets work; standard paths point at test folders, never a real home.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
