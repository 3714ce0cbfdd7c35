#include "app/displaychoice.h"

namespace parcelo {

namespace {

// The platform named by "-platform", else by QT_QPA_PLATFORM (a ';' list the toolkit tries
// in order); each entry may carry ":options".
QStringList platformNames(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QString platform;
    const qsizetype at = arguments.indexOf(QStringLiteral("-platform"));
    if (at >= 0 && at + 1 < arguments.size())
        platform = arguments.at(at + 1);
    else
        platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    QStringList names;
    for (const QString &entry : platform.split(u';', Qt::SkipEmptyParts))
        names.append(entry.section(u':', 0, 0).trimmed());
    return names;
}

} // namespace

DisplayChoice chooseDisplay(const QStringList &arguments, const QProcessEnvironment &environment)
{
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const QStringList platforms = platformNames(arguments, environment);
    if (platforms.isEmpty())
        return x11 || wayland ? DisplayChoice::windowed : DisplayChoice::missing;
    for (const QString &name : platforms) {
        if (name == QLatin1StringView("offscreen") || name == QLatin1StringView("minimal"))
            return DisplayChoice::headless;
        if (name == QLatin1StringView("xcb")) {
            if (x11)
                return DisplayChoice::windowed;
        } else if (name.startsWith(QLatin1StringView("wayland"))) {
            if (wayland)
                return DisplayChoice::windowed;
        } else {
            // Any other platform draws by itself (a framebuffer, a VNC server).
            return DisplayChoice::windowed;
        }
    }
    return DisplayChoice::missing;
}

} // namespace parcelo
