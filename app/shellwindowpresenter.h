#pragma once

#include "net/server/peerregistry.h"

#include <memory>

namespace parcelo {

class DesktopShell;

// Lets the show route bring the window forward through the shell, without waiting for
// it and without its failures reaching the route.
class ShellWindowPresenter : public AppWindowPresenter
{
public:
    explicit ShellWindowPresenter(std::shared_ptr<DesktopShell> shell)
        : m_shell(std::move(shell))
    {
    }

    void showAppWindow() override;

private:
    std::shared_ptr<DesktopShell> m_shell;
};

} // namespace parcelo
