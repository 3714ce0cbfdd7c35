/*
 * Computes the CAM16 hue, chroma and lightness J of a colour. The part that depends only on the
 * viewing conditions is worked out once by makeStandard and kept for the life of the program;
 * fromArgb goes through XYZ to fromXyz, which combines that cached part with the colour. The
 * solver in hct.cpp inverts these same formulas with the same conditions, so a change to a formula
 * here has to be mirrored there.
 */
#include "ui/shell/theme/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace parcelo::color {

namespace {

constexpr double kBackgroundLstar = 50.0;
constexpr double kSurround = 2.0; // average

ViewingConditions makeStandard()
{
    const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
    const Vec3 rgbW = multiply(kXyzToCam16Rgb, kWhitePointD65);
    const double f = 0.8 + kSurround / 10.0;
    // The average surround gives f = 1, which lands at the upper end of the first range, c = 0.69.
    const double c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0)
                              : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
    // With an adapting luminance of about 11.7 this gives d of about 0.85: adaptation to the white
    // point is only partial.
    const double d = std::clamp(
        f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);

    ViewingConditions vc {};
    for (int i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;

    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    vc.n = yFromLstar(kBackgroundLstar) / kWhitePointD65[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    vc.c = c;
    vc.nc = f;
    Vec3 rgbA {};
    for (int i = 0; i < 3; ++i) {
        const double factor = std::pow(vc.fl * vc.rgbD[i] * rgbW[i] / 100.0, 0.42);
        rgbA[i] = 400.0 * factor / (factor + 27.13);
    }
    // The same weighting as p2 in fromXyz, so white gets ac = aw there and therefore J = 100.
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    vc.fLRoot = std::pow(vc.fl, 0.25);
    return vc;
}

} // namespace

const ViewingConditions &ViewingConditions::standard()
{
    static const ViewingConditions vc = makeStandard();
    return vc;
}

Cam16 Cam16::fromArgb(ArgbColor color)
{
    return fromXyz(xyzFromArgb(color));
}

Cam16 Cam16::fromXyz(const Vec3 &xyz)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    const Vec3 rgbC = multiply(kXyzToCam16Rgb, xyz);
    Vec3 rgbA {};
    for (int i = 0; i < 3; ++i) {
        const double discounted = vc.rgbD[i] * rgbC[i];
        // The power is taken of the magnitude, because a negative base with a fractional exponent
        // gives NaN; copysign puts the sign back.
        const double af = std::pow(vc.fl * std::abs(discounted) / 100.0, 0.42);
        rgbA[i] = std::copysign(400.0 * af / (af + 27.13), discounted);
    }
    const auto [rA, gA, bA] = rgbA;

    // Redness-greenness, yellowness-blueness and the auxiliary components.
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    // atan2 answers in -180..180, so negative angles move up a full turn: -30 becomes 330.
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    else if (hue >= 360.0)
        hue -= 360.0;

    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The added 0.305 keeps the divisor above zero for black, where a, b and u are all 0 and
    // chroma comes out as 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

} // namespace parcelo::color
