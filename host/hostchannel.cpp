/*
 * Answers named calls from the application by dispatching on the method string, either to the
 * window test or to the autostart entry. What it needs from the system comes in through the
 * Platform struct, so other values can be supplied in place of systemPlatform(). attachWindow must
 * have been called before the window test can answer true.
 */
#include "host/hostchannel.h"

#include "ui/shell/desktop/x11window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QVariantMap>
#include <stdexcept>
#include <unistd.h>

namespace parcelo {

HostChannel::HostChannel(Platform platform)
    : m_platform(std::move(platform))
{
}

HostChannel::Platform HostChannel::systemPlatform()
{
    return Platform {
        &readX11Stacking,
        static_cast<quint32>(::getpid()),
        // The path of the running executable, resolved, as the login entry starts it.
        AutostartEntryFile(
            autostartEntryPath(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()),
    };
}

void HostChannel::applicationCreated()
{
    // With the window hidden to the tray the program keeps running.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void HostChannel::attachWindow(QWindow *window)
{
    m_window = window;
}

bool HostChannel::isAppWindowOnTop() const
{
    // m_window is a QPointer, so it is null before attachWindow and again after the window is
    // destroyed. These checks come first so that a hidden window answers false even where the
    // stacking cannot be read.
    if (!m_window || !m_window->isVisible()
        || m_window->windowStates().testFlag(Qt::WindowMinimized))
        return false;
    const std::optional<X11Stacking> stacking
        = m_platform.readStacking ? m_platform.readStacking() : std::nullopt;
    const std::optional<bool> onTop = stacking
        ? isFrontMostInStacking(*stacking, static_cast<quint32>(m_window->winId()), m_platform.pid)
        : std::nullopt;
    if (!onTop)
        throw std::runtime_error("the window manager's stacking cannot be read");
    return *onTop;
}

PlatformChannel::Reply HostChannel::invokeMethod(const QString &method, const QVariant &arguments)
{
    if (method == QLatin1StringView("isAppWindowOnTop"))
        return Reply::of(isAppWindowOnTop());
    if (method == QLatin1StringView("launchAtLoginIsEnabled"))
        return Reply::of(m_platform.autostart.isEnabled());
    if (method == QLatin1StringView("launchAtLoginEnable")) {
        if (arguments.typeId() == QMetaType::QVariantMap) {
            const QVariant enable = arguments.toMap().value(QStringLiteral("enable"));
            // A missing or non-boolean value, such as the string "true", leaves the entry
            // untouched, yet the reply is the same.
            if (enable.typeId() == QMetaType::Bool)
                m_platform.autostart.setEnabled(enable.toBool());
        }
        return Reply::none();
    }
    return Reply::notImplemented();
}

} // namespace parcelo
