#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#ifdef PARCELO_TEST_GUI_APP
#include <QApplication>
using TestApplication = QApplication;
#else
using TestApplication = QCoreApplication;
#endif

// Every test binary runs GoogleTest inside a Qt application object so that event loops,
// timers and sockets work; standard paths point at test folders, never a real home.
int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
#ifdef PARCELO_TEST_GUI_APP
    // Windows of the tests never reach a screen (also when listing the tests).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
