#pragma once

namespace parcelo {

class PlatformChannel;

// Exit code of a start-up that stopped on an error (the preferences store could not be
// opened, the translations could not be loaded).
inline constexpr int kStartupFailedExitCode = 1;

// Runs the whole application: start-up, then the event loop. Returns the exit code: 0
// also when another running instance was asked to show its window instead. host: the
// host executable's channel (front-most test, launch at login); none runs without them.
int appMain(int argc, char **argv, PlatformChannel *host = nullptr);

} // namespace parcelo
