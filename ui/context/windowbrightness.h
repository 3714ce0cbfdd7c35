#pragma once

namespace parcelo {

// The light or dark variant of the window frame and of the system's appearance.
enum class WindowBrightness { light, dark };

} // namespace parcelo
