#pragma once

#include "ui/context/uiservices.h"

#include <QString>
#include <memory>
#include <optional>

class QQmlApplicationEngine;

namespace parcelo {

class AppContainer;
class NavigatorTransferUi;
class WindowDesktopShell;

// The services of the container as the screens take them.
UiServices uiServicesOf(AppContainer &container);

// The windowed program's screens: one QML engine on the container's services, its root
// window handed to the shell (which shows it) and to the transfer prompts.
class WindowedUi
{
public:
    WindowedUi(UiServices services, std::shared_ptr<WindowDesktopShell> shell,
        std::shared_ptr<NavigatorTransferUi> transferUi);
    ~WindowedUi();
    WindowedUi(const WindowedUi &) = delete;
    WindowedUi &operator=(const WindowedUi &) = delete;

    // Loads the root; the reason when it could not be loaded.
    std::optional<QString> load();

private:
    std::shared_ptr<WindowDesktopShell> m_shell;
    std::shared_ptr<NavigatorTransferUi> m_transferUi;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};

} // namespace parcelo
