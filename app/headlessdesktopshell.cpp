/*
 * Stands in for a desktop shell where there is no window, tray or page to act on. Requests are
 * turned into log lines, and the asynchronous ones complete without waiting for anything, so
 * start-up code can await them in its usual order. The exception is the brightness query, which
 * gives a real answer taken from the application palette.
 */
#include "app/headlessdesktopshell.h"

#include "core/log/logger.h"

#include <QGuiApplication>
#include <QPalette>

namespace parcelo {

namespace {

const Logger &shellLogger()
{
    // Created on first use and shared by the calls in this file.
    static const Logger logger(QStringLiteral("Shell"));
    return logger;
}

QString brightnessName(WindowBrightness brightness)
{
    return brightness == WindowBrightness::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// A window background darker than the middle of the range means a dark system theme.
constexpr int kDarkLightnessBelow = 128;

} // namespace

QCoro::Task<> HeadlessDesktopShell::initTray()
{
    shellLogger().fine(QStringLiteral("Tray: none in this build"));
    // The co_return makes this a coroutine, so the caller gets a task to await although there is
    // no work.
    co_return;
}

QCoro::Task<> HeadlessDesktopShell::ensureWindowManager()
{
    shellLogger().fine(QStringLiteral("Window manager: none in this build"));
    co_return;
}

WindowBrightness HeadlessDesktopShell::systemBrightness() const
{
    // The palette belongs to QGuiApplication, so the cast checks that one is running; under a
    // plain QCoreApplication, or none, the answer is light. Lightness runs from 0 to 255: 127
    // gives dark, 128 gives light.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && QGuiApplication::palette().color(QPalette::Window).lightness() < kDarkLightnessBelow)
        return WindowBrightness::dark;
    return WindowBrightness::light;
}

QCoro::Task<> HeadlessDesktopShell::setWindowBrightness(WindowBrightness brightness)
{
    shellLogger().fine(QStringLiteral("Window appearance: %1").arg(brightnessName(brightness)));
    co_return;
}

// The persistence service is left unnamed because no stored placement is read.
QCoro::Task<> HeadlessDesktopShell::restoreWindow(std::shared_ptr<PersistenceService>)
{
    shellLogger().fine(QStringLiteral("Window placement: nothing to restore"));
    co_return;
}

QCoro::Task<> HeadlessDesktopShell::showWindow()
{
    shellLogger().fine(QStringLiteral("Show window"));
    co_return;
}

QCoro::Task<> HeadlessDesktopShell::showAppWindow()
{
    shellLogger().fine(QStringLiteral("Asked to show the window"));
    co_return;
}

void HeadlessDesktopShell::limitImageCache(qint64 bytes)
{
    // The limit is logged but not applied, as there is no image cache here.
    shellLogger().fine(QStringLiteral("Image cache limit: %1 bytes").arg(bytes));
}

void HeadlessDesktopShell::useDesktopPageTransition()
{
    shellLogger().fine(QStringLiteral("Page transition: desktop"));
}

QCoro::Task<> HeadlessDesktopShell::syncWindowBrightness()
{
    shellLogger().fine(QStringLiteral("Window appearance follows the theme"));
    co_return;
}

void HeadlessDesktopShell::showInfoSnackBar(const QString &message)
{
    shellLogger().fine(QStringLiteral("Notice: %1").arg(message));
}

// Differs from the info notice in its text only; errors are logged at the same level.
void HeadlessDesktopShell::showErrorSnackBar(const QString &message)
{
    shellLogger().fine(QStringLiteral("Error notice: %1").arg(message));
}

void HeadlessDesktopShell::syncAutostartFromSettings()
{
    shellLogger().fine(QStringLiteral("Launch at login: nothing to apply in this build"));
}

void HeadlessDesktopShell::registerSleepHandler()
{
    shellLogger().fine(QStringLiteral("Sleep handler: none in this build"));
}

} // namespace parcelo
