// The desktop integration on a real window: the frame's brightness follows the system only
// while the theme mode is "system".
#include "tests/ui/support/uitestkit.h"
#include "ui/adapters/windowdesktopshell.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace parcelo {
namespace {

using test::runTask;

void systemTurns(bool dark)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xf4, 0xf4, 0xf4));
    QGuiApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

TEST(WindowDesktopShell, FrameFollowsTheSystemOnlyInSystemMode)
{
    test::TestSettings settings;
    UiServices services;
    services.settings = settings.settings.get();
    services.persistence = settings.persistence;
    test::UiHarness harness(services);
    ASSERT_TRUE(harness.window());
    WindowDesktopShell shell;
    shell.attach(harness.ui(), harness.window());

    runTask(settings.settings->setThemeMode(ThemeMode::system));
    systemTurns(true);
    EXPECT_EQ(shell.windowBrightness(), WindowBrightness::dark);
    systemTurns(false);
    EXPECT_EQ(shell.windowBrightness(), WindowBrightness::light);

    // A chosen theme keeps its frame whatever the system does.
    runTask(settings.settings->setThemeMode(ThemeMode::dark));
    runTask(shell.syncWindowBrightness());
    EXPECT_EQ(shell.windowBrightness(), WindowBrightness::dark);
    systemTurns(false);
    EXPECT_EQ(shell.windowBrightness(), WindowBrightness::dark);
}

} // namespace
} // namespace parcelo
