#pragma once

#include <QString>
#include <optional>

namespace parcelo {

// Light or dark appearance, or follow the system.
enum class ThemeMode { system, light, dark };

// "system", "light", "dark": the stored form.
QString themeModeName(ThemeMode mode);
// The mode whose name equals the text exactly, or nothing.
std::optional<ThemeMode> themeModeFromName(const QString &name);
// "ThemeMode.light".
QString toString(ThemeMode mode);

} // namespace parcelo
