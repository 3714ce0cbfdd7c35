/*
 * Converts between 8-bit sRGB, linear RGB, XYZ and L*. Colours come in through linearized and the
 * matrix to XYZ, whose Y gives L*; they go out through delinearized, the step that rounds and
 * clamps to 8 bits. The functions hold no state, and each curve is paired with its inverse, so the
 * two must be changed together.
 */
#include "ui/shell/theme/colorspace.h"

#include <algorithm>
#include <cmath>

namespace parcelo::color {

namespace {

// CIE L*a*b* constants: ε = 216/24389 and κ = 24389/27.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

// Inverse of labF. Testing the cube against kEpsilon switches branches at the same point as labF
// does.
double labInvf(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
}

} // namespace

Vec3 multiply(const Mat3 &matrix, const Vec3 &vector)
{
    Vec3 out {};
    for (int i = 0; i < 3; ++i)
        out[i] = matrix[i][0] * vector[0] + matrix[i][1] * vector[1] + matrix[i][2] * vector[2];
    return out;
}

ArgbColor argbFromRgb(int red, int green, int blue)
{
    // The masks wrap instead of clamping, so 256 would become 0; callers here clamp first through
    // delinearized. Alpha is set to opaque.
    return {0xFF000000u | quint32(red & 0xFF) << 16 | quint32(green & 0xFF) << 8
        | quint32(blue & 0xFF)};
}

double linearized(double channel)
{
    const double normalized = channel / 255.0;
    // The threshold is 0.0031308 × 12.92, the image of the one in trueDelinearized, so both
    // directions change branch at the same colour.
    const double linear = normalized <= 0.040449936 ? normalized / 12.92
                                                    : std::pow((normalized + 0.055) / 1.055, 2.4);
    return linear * 100.0;
}

double trueDelinearized(double component)
{
    const double normalized = component / 100.0;
    const double gamma = normalized <= 0.0031308 ? normalized * 12.92
                                                 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return gamma * 255.0;
}

int delinearized(double component)
{
    return std::clamp(int(std::lround(trueDelinearized(component))), 0, 255);
}

ArgbColor argbFromLinrgb(const Vec3 &linrgb)
{
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 xyzFromArgb(ArgbColor color)
{
    return multiply(
        kSrgbToXyz, {linearized(color.red()), linearized(color.green()), linearized(color.blue())});
}

double yFromLstar(double lstar)
{
    // For L* 50, (50 + 16) / 116 is about 0.569, whose cube gives Y of about 18.4.
    return 100.0 * labInvf((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(ArgbColor color)
{
    return lstarFromY(xyzFromArgb(color)[1]);
}

ArgbColor argbFromLstar(double lstar)
{
    // Equal linear channels have that same value as their Y, because the Y weights add up to 1. L*
    // 50 becomes grey 119.
    const int grey = delinearized(yFromLstar(lstar));
    return argbFromRgb(grey, grey, grey);
}

} // namespace parcelo::color
