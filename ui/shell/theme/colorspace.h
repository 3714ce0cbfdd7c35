#pragma once

#include "core/settings/argbcolor.h"

#include <array>

// sRGB, CIE XYZ (D65) and CIE L* conversions shared by the HCT colour code. Linear RGB and
// XYZ components are on a 0..100 scale, as CAM16 expects them.
namespace parcelo::color {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// matrix × column vector.
Vec3 multiply(const Mat3 &matrix, const Vec3 &vector);

inline constexpr Mat3 kSrgbToXyz {{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};
inline constexpr Vec3 kWhitePointD65 {95.047, 100.0, 108.883};

ArgbColor argbFromRgb(int red, int green, int blue);

// An sRGB channel value (0..255, fractions allowed) as a linear component (0..100).
double linearized(double channel);
// A linear component (0..100) as an 8-bit sRGB channel, rounded and clamped.
int delinearized(double component);
// The same without rounding or clamping: the channel value as a real number.
double trueDelinearized(double component);

ArgbColor argbFromLinrgb(const Vec3 &linrgb);
Vec3 xyzFromArgb(ArgbColor color);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(ArgbColor color);
// The grey of that lightness.
ArgbColor argbFromLstar(double lstar);

} // namespace parcelo::color
