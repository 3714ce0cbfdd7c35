/*
 * Feeds chooseDisplay a table of arguments and environments and checks whether the program should
 * open windows, run headless or report that no display is there. A platform named by argument
 * beats one named by variable, and a platform that needs a display counts as missing when its
 * variable is unset or empty.
 */
#include "app/displaychoice.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

TEST(DisplayChoiceTest, PlatformAndSessionDecideHowTheProgramShowsItself)
{
    // One row per situation; the name is printed when a row fails.
    const struct
    {
        const char *name;
        QStringList arguments;
        QList<std::pair<QString, QString>> environment;
        DisplayChoice expected;
    } cases[] = {
        {"X session", {}, {{"DISPLAY", ":0"}}, DisplayChoice::windowed},
        {"Wayland session", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, DisplayChoice::windowed},
        {"nothing", {}, {}, DisplayChoice::missing},
        {"empty DISPLAY", {}, {{"DISPLAY", ""}}, DisplayChoice::missing},
        {"offscreen by variable", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, DisplayChoice::headless},
        {"offscreen with options", {}, {{"QT_QPA_PLATFORM", "offscreen:size=800x600"}},
            DisplayChoice::headless},
        {"minimal by argument", {"-platform", "minimal"}, {{"DISPLAY", ":0"}},
            DisplayChoice::headless},
        {"argument wins over variable", {"-platform", "xcb"},
            {{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":1"}}, DisplayChoice::windowed},
        {"xcb without X", {}, {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}},
            DisplayChoice::missing},
        {"wayland list falls back to X", {},
            {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, DisplayChoice::windowed},
        {"wayland list with neither", {}, {{"QT_QPA_PLATFORM", "wayland;xcb"}},
            DisplayChoice::missing},
        {"framebuffer", {}, {{"QT_QPA_PLATFORM", "linuxfb"}}, DisplayChoice::windowed},
    };
    for (const auto &c : cases) {
        // Starts empty and not from the system environment, so the session running the tests
        // cannot change the outcome. A row without DISPLAY really has none.
        QProcessEnvironment environment;
        for (const auto &[key, value] : c.environment)
            environment.insert(key, value);
        EXPECT_EQ(chooseDisplay(c.arguments, environment), c.expected) << c.name;
    }
}

} // namespace
