/*
 * Formats a colour as eight zero-padded hex digits, so 0x002E9AA5 gives "Color(0x002e9aa5)".
 */
#include "core/settings/argbcolor.h"

namespace parcelo {

QString toString(ArgbColor color)
{
    return QStringLiteral("Color(0x%1)").arg(color.argb, 8, 16, QLatin1Char('0'));
}

} // namespace parcelo
