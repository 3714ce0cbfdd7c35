// Whether start-up may use the display it is configured for, from environment and arguments.
#include "app/displaysession.h"

#include <gtest/gtest.h>

using namespace parcelo;

TEST(DisplaySession, ANamedDisplayOrAChosenPlatformIsUsedElseTheProgramRunsOffscreen)
{
    using Action = DisplayDecision::Action;
    struct Case
    {
        const char *name;
        QStringList environment; // NAME=value
        QStringList arguments;
        Action action;
    };
    const Case cases[] = {
        {"X11 display", {"DISPLAY=:0"}, {}, Action::UseDesktop},
        {"Wayland display", {"WAYLAND_DISPLAY=wayland-0"}, {}, Action::UseDesktop},
        {"platform in the environment", {"QT_QPA_PLATFORM=offscreen"}, {}, Action::UseDesktop},
        {"platform on the command line", {}, {"-platform", "vnc"}, Action::UseDesktop},
        {"nothing", {}, {}, Action::RunOffscreen},
        {"empty values count as unset", {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}, {},
            Action::RunOffscreen},
        {"unrelated arguments", {}, {"-v", "-startup"}, Action::RunOffscreen},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const QString &entry : c.environment)
            environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        const DisplayDecision decision = decideDisplay(environment, c.arguments);
        EXPECT_EQ(decision.action, c.action);
        // A fallback says so in one line; using the desktop says nothing.
        EXPECT_EQ(decision.note.isEmpty(), c.action == Action::UseDesktop);
        EXPECT_FALSE(decision.note.contains(u'\n'));
    }
}
