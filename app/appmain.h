#pragma once

namespace parcelo {

// Runs the whole application: start-up, then the event loop. Returns the exit code.
int appMain(int argc, char **argv);

} // namespace parcelo
