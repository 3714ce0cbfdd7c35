/*
 * Runs a table of argument lists through hasVerboseSwitch and hasHiddenStartSwitch and compares
 * both answers for each list, so a row also shows that one switch does not set off the other.
 */
#include "app/startupswitches.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

struct SwitchCase
{
    const char *name;
    QStringList arguments;
    bool verbose;
    bool hidden;
};

// gtest finds this overload through the argument's own namespace and prints the row's name in a
// failure instead of the raw bytes of the struct. It has to stay beside SwitchCase to be found.
void PrintTo(const SwitchCase &c, std::ostream *os)
{
    *os << c.name;
}

class StartupSwitchesTest : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(StartupSwitchesTest, MatchesWholeArgumentsExactly)
{
    const SwitchCase &c = GetParam();
    EXPECT_EQ(hasVerboseSwitch(c.arguments), c.verbose);
    EXPECT_EQ(hasHiddenStartSwitch(c.arguments), c.hidden);
}

// The lambda at the end turns each name into a test name, so names must be unique and made of
// letters and digits. A list with several near misses passes just when none of them matches:
// "--verbose " with its trailing space is not trimmed.
INSTANTIATE_TEST_SUITE_P(Table, StartupSwitchesTest,
    ::testing::Values(SwitchCase {"none", {}, false, false},
        SwitchCase {"shortVerbose", {"-v"}, true, false},
        SwitchCase {"longVerbose", {"--verbose"}, true, false},
        SwitchCase {"slashStartup", {"/startup"}, false, true},
        SwitchCase {"dashStartup", {"-startup"}, false, true},
        SwitchCase {"bothAnyOrder", {"-startup", "x", "--verbose"}, true, true},
        SwitchCase {"laterPosition", {"file.txt", "other", "-v"}, true, false},
        SwitchCase {"upperCaseV", {"-V"}, false, false},
        SwitchCase {"upperCaseVerbose", {"--Verbose"}, false, false},
        SwitchCase {"upperCaseStartup", {"-Startup", "/STARTUP"}, false, false},
        SwitchCase {"extraDash", {"--v", "---verbose", "--startup"}, false, false},
        SwitchCase {"missingDash", {"-verbose", "startup"}, false, false},
        SwitchCase {"partOfArgument", {"-vv", "-v=1", "--verbose ", "/startup/x", "x-startup"},
            false, false}),
    [](const ::testing::TestParamInfo<SwitchCase> &info) { return std::string(info.param.name); });

} // namespace
