#include "app/shellwindowpresenter.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "ui/context/desktopshell.h"

#include <QCoro/QCoroTask>

namespace parcelo {

namespace {

// Holds the shell for as long as the window takes to show.
QCoro::Task<> showWindow(std::shared_ptr<DesktopShell> shell)
{
    co_await shell->showAppWindow();
}

} // namespace

void ShellWindowPresenter::showAppWindow()
{
    if (m_shell) {
        runDetached(showWindow(m_shell), Logger(QStringLiteral("Init")),
            QStringLiteral("Showing the window failed"));
    }
}

} // namespace parcelo
