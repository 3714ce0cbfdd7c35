#include "ui/shell/hosts/windowshellhost.h"

#include "core/log/logger.h"
#include "ui/shell/home/homecontroller.h"
#include "ui/shell/navigation/rootnavigator.h"
#include "ui/shell/root/uicontext.h"
#include "ui/shell/theme/systemappearance.h"

namespace parcelo {

namespace {

const Logger &shellLogger()
{
    static const Logger logger(QStringLiteral("Shell"));
    return logger;
}

} // namespace

WindowShellHost::WindowShellHost()
    : m_system(new SystemAppearance(this))
{
}

WindowShellHost::~WindowShellHost() = default;

void WindowShellHost::attach(UiContext &ui, QQuickWindow *window)
{
    m_ui = &ui;
    m_window = window;
    if (!window)
        return;
    if (m_showRequested || !isTrayAvailable()) {
        if (!m_showRequested)
            shellLogger().info(QStringLiteral("No tray to start hidden in: showing the window"));
        window->show();
    }
}

bool WindowShellHost::isTrayAvailable() const
{
    // The tray icon comes with the desktop integration; until then nothing could bring a
    // hidden window back.
    return false;
}

QCoro::Task<> WindowShellHost::initTray()
{
    shellLogger().fine(QStringLiteral("Tray: not built yet"));
    co_return;
}

QCoro::Task<> WindowShellHost::ensureWindowManager()
{
    co_return;
}

WindowBrightness WindowShellHost::systemBrightness() const
{
    return m_system->brightness() == Brightness::dark ? WindowBrightness::dark
                                                      : WindowBrightness::light;
}

QCoro::Task<> WindowShellHost::setWindowBrightness(WindowBrightness)
{
    // The native frame's appearance comes with the desktop integration.
    co_return;
}

QCoro::Task<> WindowShellHost::restoreWindow(std::shared_ptr<PersistenceService> persistence)
{
    // Kept for the window geometry store of the desktop integration.
    m_persistence = std::move(persistence);
    co_return;
}

QCoro::Task<> WindowShellHost::showWindow()
{
    m_showRequested = true;
    if (m_window)
        m_window->show();
    co_return;
}

QCoro::Task<> WindowShellHost::showAppWindow()
{
    if (!m_window) {
        m_showRequested = true;
        co_return;
    }
    if (m_window->windowState() & Qt::WindowMinimized)
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

bool WindowShellHost::isWindowInFront() const
{
    return m_window && m_window->isVisible() && !(m_window->windowState() & Qt::WindowMinimized)
        && m_window->isActive();
}

void WindowShellHost::limitImageCache(qint64)
{
    // The image provider of the previews takes its limit from start-up's constant.
}

void WindowShellHost::useDesktopPageTransition()
{
    // The pages' transition is the desktop one already.
}

bool WindowShellHost::isHomeMounted() const
{
    return m_ui && m_ui->facade<HomeController>().isMounted();
}

QCoro::Task<> WindowShellHost::syncWindowBrightness()
{
    // The native frame's appearance comes with the desktop integration.
    co_return;
}

void WindowShellHost::showInfoSnackBar(const QString &message)
{
    if (m_ui)
        m_ui->navigator().showInfoSnackBar(message);
}

void WindowShellHost::showErrorSnackBar(const QString &message)
{
    if (m_ui)
        m_ui->navigator().showErrorSnackBar(message);
}

void WindowShellHost::syncAutostartFromSettings()
{
    shellLogger().fine(QStringLiteral("Launch at login: not built yet"));
}

void WindowShellHost::registerSleepHandler()
{
    shellLogger().fine(QStringLiteral("Sleep handler: not built yet"));
}

} // namespace parcelo
