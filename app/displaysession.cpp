/*
 * Decides from the environment and arguments alone whether the toolkit can reach a display. The
 * configured platform list is reduced to bare names, and each name is checked against the display
 * variable it depends on. The answer is the default decision or a refusal with its note.
 */
#include "app/displaysession.h"

namespace parcelo {

namespace {

bool isSet(const QProcessEnvironment &environment, const QString &name)
{
    // A variable that is present but empty counts as unset.
    return !environment.value(name).isEmpty();
}

// The platforms the toolkit will try, without their ":options".
QStringList platformNames(const QProcessEnvironment &environment, const QStringList &arguments)
{
    QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    // Both spellings override the environment. If both are given, "--platform" wins because it is
    // looked up last; an option without a following value changes nothing.
    for (const QString &option : {QStringLiteral("-platform"), QStringLiteral("--platform")}) {
        const qsizetype at = arguments.indexOf(option);
        if (at >= 0 && at + 1 < arguments.size())
            platform = arguments.at(at + 1);
    }
    QStringList names;
    for (const QString &entry : platform.split(u';', Qt::SkipEmptyParts))
        names.append(entry.section(u':', 0, 0).trimmed());
    return names;
}

} // namespace

DisplayDecision decideDisplay(const QProcessEnvironment &environment, const QStringList &arguments)
{
    const bool x11 = isSet(environment, QStringLiteral("DISPLAY"));
    const bool wayland = isSet(environment, QStringLiteral("WAYLAND_DISPLAY"));
    const QStringList platforms = platformNames(environment, arguments);
    bool usable = platforms.isEmpty() && (x11 || wayland);
    // Each entry overwrites the verdict and the first usable one ends the loop. With "wayland;xcb"
    // and only DISPLAY set, wayland gives false, then xcb gives true.
    for (const QString &name : platforms) {
        if (name == QLatin1StringView("xcb"))
            usable = x11;
        else if (name.startsWith(QLatin1StringView("wayland")))
            usable = wayland;
        else
            usable = true;
        if (usable)
            break;
    }
    if (usable)
        return {};
    return {DisplayDecision::Action::Refuse,
        QStringLiteral("Parcelo needs a desktop session: no display (DISPLAY and WAYLAND_DISPLAY "
                       "are unset).")};
}

} // namespace parcelo
