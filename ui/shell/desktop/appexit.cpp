#include "ui/shell/desktop/appexit.h"

#include "core/async/clock.h"
#include "core/log/logger.h"
#include "core/util/errortext.h"
#include "ui/shell/desktop/boundedwait.h"
#include "ui/shell/desktop/guardedcall.h"
#include "ui/shell/desktop/windowcontrol.h"

#include <QCoreApplication>

namespace parcelo {

namespace {

const Logger &trayLogger()
{
    static const Logger logger(QStringLiteral("TrayHelper"));
    return logger;
}

QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

AppExit::AppExit(Steps steps)
    : m_steps(std::move(steps))
{
    if (!m_steps.endProcess)
        m_steps.endProcess = [](int code) { QCoreApplication::exit(code); };
}

QCoro::Task<> AppExit::exitApp(bool alreadyHidden)
{
    return run(alreadyHidden, /*announce=*/true);
}

QCoro::Task<> AppExit::exitAfterAnnouncement()
{
    return run(/*alreadyHidden=*/false, /*announce=*/false);
}

QCoro::Task<> AppExit::run(bool alreadyHidden, bool announce)
{
    if (m_exitRequested)
        co_return;
    m_exitRequested = true;
    WindowControl *window = m_steps.window ? m_steps.window() : nullptr;
    QPointer<WindowControl> windowGuard(window);
    if (window && !alreadyHidden)
        guardedCall(trayLogger(), QStringLiteral("Failed to hide window while exiting"),
            [&] { window->hide(); });
    if (m_steps.endDialogs) {
        guardedCall(trayLogger(), QStringLiteral("Failed to end the dialogs while exiting"),
            [&] { m_steps.endDialogs(); });
        // Those waiting for a dialog go on from the event loop: they end before this quit
        // goes on (a coroutine still waiting when the loop stops would never end).
        co_await Clock::system().sleep(std::chrono::milliseconds::zero());
    }

    // Both clean-ups start at once; together they get kCleanupLimit.
    std::function<void()> removeTray = m_steps.removeTray;
    std::function<QCoro::Task<>()> announceExit = announce ? m_steps.announceExit : nullptr;
    // Named, not a temporary of the co_await expression (GCC 12 destroys those twice).
    std::function<QCoro::Task<>()> cleanups = [removeTray, announceExit]() -> QCoro::Task<> {
        std::exception_ptr trayFailure;
        QCoro::Task<> announcement = announceExit ? announceExit() : nothing();
        try {
            if (removeTray)
                removeTray();
        } catch (...) {
            trayFailure = std::current_exception();
        }
        co_await std::move(announcement);
        if (trayFailure)
            std::rethrow_exception(trayFailure);
    };
    const bool cleaned = co_await completesWithin(std::move(cleanups), kCleanupLimit);
    if (!cleaned)
        trayLogger().warning(QStringLiteral("Exit cleanup did not complete"));

    if (windowGuard) {
        guardedCall(trayLogger(), QStringLiteral("Failed to destroy window while exiting"), [&] {
            windowGuard->setPreventClose(false);
            windowGuard->destroy();
        });
    }
    m_steps.endProcess(0);
}

} // namespace parcelo
