#pragma once

namespace parcelo {

// Console lines logged on the event loop's thread are gathered and written once per pass of
// the loop (printLogRecord); this writes what is gathered now, before other output to the
// console that must come after it.
void flushConsoleLog();

} // namespace parcelo
