/*
 * One table pairs each theme mode with its text and is searched in both directions, so a row added
 * here serves both lookups.
 */
#include "core/settings/thememode.h"

#include <array>
#include <utility>

namespace parcelo {

namespace {
constexpr std::array<std::pair<ThemeMode, const char *>, 3> kNames {{
    {ThemeMode::system, "system"},
    {ThemeMode::light, "light"},
    {ThemeMode::dark, "dark"},
}};
} // namespace

QString themeModeName(ThemeMode mode)
{
    for (const auto &[value, name] : kNames) {
        if (value == mode)
            return QLatin1String(name);
    }
    // Reached only by a value outside the table, such as a cast integer.
    return QStringLiteral("system");
}

std::optional<ThemeMode> themeModeFromName(const QString &name)
{
    for (const auto &[value, valueName] : kNames) {
        if (name == QLatin1String(valueName))
            return value;
    }
    return std::nullopt;
}

QString toString(ThemeMode mode)
{
    return u"ThemeMode." + themeModeName(mode);
}

} // namespace parcelo
