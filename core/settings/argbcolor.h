#pragma once

#include <QString>
#include <QtGlobal>

namespace parcelo {

// A colour as one 32-bit ARGB value: alpha in the highest byte, then red, green, blue.
// Core has no GUI types; the screens turn it into a QColor with QColor::fromRgba(argb).
struct ArgbColor
{
    quint32 argb = 0;

    // The low 32 bits of a stored integer, as the preferences keep it.
    static constexpr ArgbColor fromStored(qint64 value)
    {
        return {quint32(quint64(value) & 0xFFFFFFFFu)};
    }

    constexpr int alpha() const { return int((argb >> 24) & 0xFF); }
    constexpr int red() const { return int((argb >> 16) & 0xFF); }
    constexpr int green() const { return int((argb >> 8) & 0xFF); }
    constexpr int blue() const { return int(argb & 0xFF); }

    bool operator==(const ArgbColor &) const = default;
};

// The default accent colour, opaque #2E9AA5.
inline constexpr ArgbColor kDefaultPrimaryColor {0xFF2E9AA5u};

// "Color(0xff2e9aa5)".
QString toString(ArgbColor color);

} // namespace parcelo
