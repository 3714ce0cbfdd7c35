#pragma once

#include <QStringList>

namespace parcelo {

// Command-line switches. A switch counts only when a whole argument equals it exactly
// (case-sensitive); it may stand anywhere in the list.
inline constexpr const char *kVerboseSwitches[] = {"-v", "--verbose"};
// The login entry of some systems starts the program with "/startup": the window stays
// hidden and only the tray icon shows that it runs.
inline constexpr const char *kHiddenStartSwitches[] = {"/startup", "-startup"};

// True when any argument equals "-v" or "--verbose".
bool hasVerboseSwitch(const QStringList &arguments);
// True when any argument equals "/startup" or "-startup".
bool hasHiddenStartSwitch(const QStringList &arguments);

} // namespace parcelo
