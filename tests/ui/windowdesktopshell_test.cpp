// The desktop integration on a real window: the frame's brightness follows the system only
// while the theme mode is "system".
#include "core/async/rundetached.h"
#include "tests/ui/support/uitestkit.h"
#include "ui/adapters/windowdesktopshell.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/navigation/navigator.h"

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

// Quitting (Ctrl+Q, the tray's Quit, a signal) while a dialog is open: the code that waits
// for the dialog is resumed without an answer and ends before the process does, so its
// coroutine frame and what it holds (the settings keep the text catalogue there) are freed
// instead of waiting forever for a window that is gone.
TEST(WindowDesktopShell, QuittingEndsTheDialogsThatCodeWaitsFor)
{
    test::UiHarness harness;
    ASSERT_TRUE(harness.window());
    WindowDesktopShell shell;
    shell.attach(harness.ui(), harness.window());

    auto held = std::make_shared<QString>(QStringLiteral("My Device"));
    const std::weak_ptr<QString> frameHolds = held;
    std::optional<std::optional<QString>> answer;
    auto editName
        = [&answer](std::shared_ptr<QString> name, QPointer<Navigator> navigator) -> QCoro::Task<> {
        const QString title = QStringLiteral("Device name");
        answer = co_await showTextInputDialog(navigator, title, *name);
    };
    runDetached(editName(std::move(held), QPointer<Navigator>(&harness.navigator())),
        Logger(QStringLiteral("Test")));
    ASSERT_EQ(harness.navigator().depth(), 1);
    ASSERT_FALSE(frameHolds.expired());

    runTask(shell.exitApp());
    EXPECT_TRUE(frameHolds.expired()) << "the waiting coroutine still holds its frame";
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value()) << "ended without an answer";
}

} // namespace
} // namespace parcelo
