#pragma once

#include "ui/shell/theme/colorspace.h"

// CAM16 colour appearance model under the standard viewing conditions of Material colour:
// D65 white, adapting luminance 200/π · Y(L* 50) / 100, background L* 50, average surround,
// illuminant not discounted.
namespace parcelo::color {

struct ViewingConditions
{
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions &standard();
};

// CAM16 cone fundamentals from XYZ (M16).
inline constexpr Mat3 kXyzToCam16Rgb {{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

struct Cam16
{
    double hue = 0; // degrees, 0 <= hue < 360
    double chroma = 0;
    double j = 0; // lightness

    static Cam16 fromArgb(ArgbColor color);
    static Cam16 fromXyz(const Vec3 &xyz);
};

} // namespace parcelo::color
