#pragma once

namespace parcelo {

// Exit code of a start-up that stopped on an error (the preferences store could not be
// opened, the translations could not be loaded).
inline constexpr int kStartupFailedExitCode = 1;

// Runs the whole application: start-up, then the event loop. Returns the exit code: 0
// also when another running instance was asked to show its window instead.
int appMain(int argc, char **argv);

} // namespace parcelo
