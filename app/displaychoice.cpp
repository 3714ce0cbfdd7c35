#include "app/displaychoice.h"

namespace parcelo {

namespace {

// The toolkit reads "name:options" and, for several, the first of a ';' list.
QString platformName(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QString platform;
    const qsizetype at = arguments.indexOf(QStringLiteral("-platform"));
    if (at >= 0 && at + 1 < arguments.size())
        platform = arguments.at(at + 1);
    else
        platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    return platform.section(u';', 0, 0).section(u':', 0, 0).trimmed();
}

} // namespace

DisplayChoice chooseDisplay(const QStringList &arguments, const QProcessEnvironment &environment)
{
    const QString platform = platformName(arguments, environment);
    if (platform == QLatin1StringView("offscreen") || platform == QLatin1StringView("minimal"))
        return DisplayChoice::headless;
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (platform == QLatin1StringView("xcb"))
        return x11 ? DisplayChoice::windowed : DisplayChoice::missing;
    if (platform.startsWith(QLatin1StringView("wayland")))
        return wayland ? DisplayChoice::windowed : DisplayChoice::missing;
    // Any other named platform draws by itself (a framebuffer, a VNC server).
    if (!platform.isEmpty())
        return DisplayChoice::windowed;
    return x11 || wayland ? DisplayChoice::windowed : DisplayChoice::missing;
}

} // namespace parcelo
