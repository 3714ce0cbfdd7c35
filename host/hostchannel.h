#pragma once

#include "host/autostartentry.h"
#include "ui/shell/desktop/platformchannel.h"

#include <QPointer>
#include <QWindow>
#include <functional>
#include <optional>

namespace parcelo {

struct X11Stacking;

// The host's side of the channel: the three calls no platform service covers. Any other
// method name gets "not implemented"; a "launchAtLoginEnable" whose arguments are not a
// map changes nothing.
class HostChannel : public PlatformChannel
{
public:
    struct Platform
    {
        // The window manager's stacking; none where it cannot be read (Wayland).
        std::function<std::optional<X11Stacking>()> readStacking;
        quint32 pid = 0;
        AutostartEntryFile autostart;
    };

    explicit HostChannel(Platform platform);
    // This process on this desktop.
    static Platform systemPlatform();

    void applicationCreated() override;
    void attachWindow(QWindow *window) override;
    Reply invokeMethod(const QString &method, const QVariant &arguments = {}) override;

    // The front-most test: false when hidden or minimised; else the window manager's
    // stacking decides. Throws where the stacking cannot be read (the caller then asks
    // whether the window has the focus).
    bool isAppWindowOnTop() const;

private:
    Platform m_platform;
    QPointer<QWindow> m_window;
};

} // namespace parcelo
