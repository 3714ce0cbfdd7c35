#include "app/displaysession.h"

namespace parcelo {

namespace {

// This build has no screens yet: it serves, discovers and receives without a window.
constexpr bool kRunsWithoutScreens = true;

bool isSet(const QProcessEnvironment &environment, const QString &name)
{
    return !environment.value(name).isEmpty();
}

} // namespace

DisplayDecision decideDisplay(const QProcessEnvironment &environment, const QStringList &arguments)
{
    const bool platformChosen = isSet(environment, QStringLiteral("QT_QPA_PLATFORM"))
        || arguments.contains(QStringLiteral("-platform"))
        || arguments.contains(QStringLiteral("--platform"));
    const bool displayNamed = isSet(environment, QStringLiteral("DISPLAY"))
        || isSet(environment, QStringLiteral("WAYLAND_DISPLAY"));
    if (platformChosen || displayNamed)
        return {};
    if (kRunsWithoutScreens) {
        return {DisplayDecision::Action::RunOffscreen,
            QStringLiteral("No display (DISPLAY and WAYLAND_DISPLAY are unset): running without "
                           "a window on the offscreen platform.")};
    }
    return {DisplayDecision::Action::Refuse,
        QStringLiteral("Parcelo needs a desktop session: no display (DISPLAY and WAYLAND_DISPLAY "
                       "are unset).")};
}

} // namespace parcelo
