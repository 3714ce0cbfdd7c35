#include "app/shellwindowpresenter.h"

#include "app/shellhost.h"
#include "core/log/logger.h"

#include <QCoro/QCoroTask>

namespace parcelo {

namespace {

QCoro::Task<> showIgnoringFailures(std::shared_ptr<ShellHost> shell)
{
    try {
        co_await shell->showAppWindow();
    } catch (const std::exception &e) {
        Logger(QStringLiteral("Init"))
            .warning(QStringLiteral("Showing the window failed"), QString::fromUtf8(e.what()));
    }
}

} // namespace

void ShellWindowPresenter::showAppWindow()
{
    if (m_shell)
        showIgnoringFailures(m_shell);
}

} // namespace parcelo
