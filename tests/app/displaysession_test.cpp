// Whether start-up may use the display it is configured for, from environment and arguments.
#include "app/displaysession.h"

#include <gtest/gtest.h>

using namespace parcelo;

// Goes through decideDisplay with one row per situation. A platform such as offscreen or vnc is
// accepted without any display variable, while xcb still needs DISPLAY even if a Wayland display
// is named. In a list like "wayland;xcb" one usable entry is enough.
TEST(DisplaySession, APlatformThatCanRunOrANamedDisplayIsUsedElseTheProgramRefuses)
{
    using Action = DisplayDecision::Action;
    struct Case
    {
        const char *name;
        // Entries are split at the first equals sign only.
        // "QT_QPA_PLATFORM=offscreen:size=800x600" therefore gives the value
        // "offscreen:size=800x600", and "DISPLAY=" gives an empty value.
        QStringList environment; // NAME=value
        QStringList arguments;
        Action action;
    };
    const Case cases[] = {
        {"X11 display", {"DISPLAY=:0"}, {}, Action::UseDesktop},
        {"Wayland display", {"WAYLAND_DISPLAY=wayland-0"}, {}, Action::UseDesktop},
        {"platform in the environment", {"QT_QPA_PLATFORM=offscreen"}, {}, Action::UseDesktop},
        {"platform with options", {"QT_QPA_PLATFORM=offscreen:size=800x600"}, {},
            Action::UseDesktop},
        {"platform on the command line", {}, {"-platform", "vnc"}, Action::UseDesktop},
        {"the command line wins", {"QT_QPA_PLATFORM=xcb"}, {"--platform", "minimal"},
            Action::UseDesktop},
        {"nothing", {}, {}, Action::Refuse},
        {"empty values count as unset", {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}, {},
            Action::Refuse},
        {"unrelated arguments", {}, {"-v", "-startup"}, Action::Refuse},
        {"X11 chosen without an X display", {"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"}, {},
            Action::Refuse},
        {"a list falls back to X", {"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:0"}, {},
            Action::UseDesktop},
        {"a list with neither display", {"QT_QPA_PLATFORM=wayland;xcb"}, {}, Action::Refuse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built from nothing for each row, so neither the real session nor the row before can
        // supply a display.
        QProcessEnvironment environment;
        for (const QString &entry : c.environment)
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        const DisplayDecision decision = decideDisplay(environment, c.arguments);
        EXPECT_EQ(decision.action, c.action);
        // A refusal says why in one line; using the desktop says nothing.
        EXPECT_EQ(decision.note.isEmpty(), c.action == Action::UseDesktop);
        // Holds for both outcomes, since an empty note has no line break either.
        EXPECT_FALSE(decision.note.contains(u'\n'));
    }
}
