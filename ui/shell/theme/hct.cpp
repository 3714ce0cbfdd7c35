/*
 * Converts colours to HCT and finds the sRGB colour for a wanted hue, chroma and tone. solveHct
 * answers greys and extreme tones directly, then tries findResultByJ, and falls back to
 * bisectToLimit when that reports no result. Both searches share matrices and channel boundaries
 * that tables() builds on first use from the standard viewing conditions. Hue is in degrees at the
 * public functions and in radians inside the solver.
 */
#include "ui/shell/theme/hct.h"

#include "ui/shell/theme/cam16.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace parcelo {

using namespace color;

// The solver searches linear RGB directly: a Newton iteration on CAM16 lightness J for the
// in-gamut case, and, when that leaves the gamut, a bisection along the edges of the RGB cube
// sliced at the target luminance Y, narrowed down to the 8-bit channel boundaries.
namespace {

constexpr double kPi = std::numbers::pi;
constexpr Vec3 kYFromLinrgb {0.2126, 0.7152, 0.0722};

struct SolverTables
{
    Mat3 scaledDiscountFromLinrgb; // linear RGB -> CAM16 cone responses, discounted and scaled
    Mat3 linrgbFromScaledDiscount;
    std::array<double, 255> criticalPlanes; // linear values where an 8-bit channel rounds up
};

Mat3 product(const Mat3 &a, const Mat3 &b)
{
    Mat3 out {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return out;
}

// Inverse by cofactors; the matrix must have a non-zero determinant.
Mat3 inverse(const Mat3 &m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
        - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
        + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 out {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Indices taken cyclically give each cofactor its sign without a separate factor. Rows
            // follow j and columns follow i, which supplies the transpose that the inverse needs.
            const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            out[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / det;
        }
    return out;
}

const SolverTables &tables()
{
    static const SolverTables t = [] {
        const ViewingConditions &vc = ViewingConditions::standard();
        SolverTables out {};
        out.scaledDiscountFromLinrgb = product(kXyzToCam16Rgb, kSrgbToXyz);
        // Folds the per-channel factors that Cam16::fromXyz applies into the matrix, so
        // chromaticAdaptation is left with just the non-linear curve.
        for (int i = 0; i < 3; ++i)
            for (double &v : out.scaledDiscountFromLinrgb[i])
                v *= vc.rgbD[i] * vc.fl / 100.0;
        out.linrgbFromScaledDiscount = inverse(out.scaledDiscountFromLinrgb);
        // Entry i is the boundary between channel values i and i + 1, hence 255 entries for 256
        // values.
        for (int i = 0; i < 255; ++i)
            out.criticalPlanes[i] = linearized(i + 0.5);
        return out;
    }();
    return t;
}

// Brings an angle into 0..2π. fmod keeps the sign of its input, so four full turns are added
// first; that covers the differences of hues formed here. -π/2 becomes 3π/2.
double sanitizeRadians(double angle)
{
    return std::fmod(angle + kPi * 8.0, kPi * 2.0);
}

double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    return std::copysign(400.0 * af / (af + 27.13), component);
}

double inverseChromaticAdaptation(double adapted)
{
    const double adaptedAbs = std::abs(adapted);
    // The limit at 0 keeps pow from a negative base, and so from NaN, when the magnitude exceeds
    // 400.
    const double base = std::max(0.0, 27.13 * adaptedAbs / (400.0 - adaptedAbs));
    return std::copysign(std::pow(base, 1.0 / 0.42), adapted);
}

double luminance(const Vec3 &linrgb)
{
    return kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
}

// CAM16 hue angle (radians) of a linear RGB colour.
double hueOf(const Vec3 &linrgb)
{
    const Vec3 scaled = multiply(tables().scaledDiscountFromLinrgb, linrgb);
    const double rA = chromaticAdaptation(scaled[0]);
    const double gA = chromaticAdaptation(scaled[1]);
    const double bA = chromaticAdaptation(scaled[2]);
    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// True when turning upwards from a meets b before c, also across the zero point: with 350°, 10°
// and 30° the distances are 20 and 40. Equal b and c give false.
bool areInCyclicOrder(double a, double b, double c)
{
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

// The point on the segment source..target whose coordinate on that axis is the given one.
Vec3 setCoordinate(const Vec3 &source, double coordinate, const Vec3 &target, int axis)
{
    // Source and target must differ on this axis, or this divides by zero; bisectToLimit skips
    // such axes.
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
        source[2] + (target[2] - source[2]) * t};
}

// The n-th (0..11) intersection of the plane of luminance y with an edge of the RGB cube.
std::optional<Vec3> nthVertex(double y, int n)
{
    // Edges 0 to 3 leave red free, 4 to 7 green and 8 to 11 blue, with the other two channels
    // fixed at 0 or 100. For y = 50, edge 0 would need red at about 235 and is rejected, while
    // edge 4 gives green at about 69.9 with red and blue at 0.
    const auto [kR, kG, kB] = kYFromLinrgb;
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    Vec3 v;
    double free;
    if (n < 4) {
        free = (y - coordA * kG - coordB * kB) / kR;
        v = {free, coordA, coordB};
    } else if (n < 8) {
        free = (y - coordB * kR - coordA * kB) / kG;
        v = {coordB, free, coordA};
    } else {
        free = (y - coordA * kR - coordB * kG) / kB;
        v = {coordA, coordB, free};
    }
    if (free < 0.0 || free > 100.0)
        return std::nullopt;
    return v;
}

// The two vertices of the luminance slice between which the target hue lies.
std::pair<Vec3, Vec3> bisectToSegment(double y, double targetHue)
{
    Vec3 left {}, right {};
    double leftHue = 0, rightHue = 0;
    bool initialized = false, uncut = true;
    for (int n = 0; n < 12; ++n) {
        const std::optional<Vec3> mid = nthVertex(y, n);
        if (!mid)
            continue;
        const double midHue = hueOf(*mid);
        if (!initialized) {
            left = right = *mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // The first vertex is both ends of the arc, so no hue lies strictly between them; uncut
        // lets the second vertex split the full circle. After that only vertices inside the
        // current arc can narrow it.
        if (uncut || areInCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = *mid;
                rightHue = midHue;
            } else {
                left = *mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

// Narrows the segment around the target hue one channel at a time. Every point tried is
// interpolated between two points of luminance y, so it has that luminance too, and the tone is
// kept while chroma gives way.
Vec3 bisectToLimit(double y, double targetHue)
{
    auto [left, right] = bisectToSegment(y, targetHue);
    double leftHue = hueOf(left);
    const auto &planes = tables().criticalPlanes;
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        const double l = trueDelinearized(left[axis]);
        const double r = trueDelinearized(right[axis]);
        int lPlane, rPlane;
        if (left[axis] < right[axis]) {
            // Chooses the boundary planes just outside the segment, so rounding goes away from the
            // other end: ends at 100.7 and 150.2 give planes 100 and 150, at channel values 100.5
            // and 150.5. A plane can be -1 or 255, outside the table, but the midpoint of two
            // planes more than 1 apart is within 0..254.
            lPlane = int(std::floor(l - 0.5));
            rPlane = int(std::ceil(r - 0.5));
        } else {
            lPlane = int(std::ceil(l - 0.5));
            rPlane = int(std::floor(r - 0.5));
        }
        // Eight halvings are enough for the widest span, 256 planes from -1 to 255.
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = setCoordinate(left, planes[mPlane], right, axis);
            const double midHue = hueOf(mid);
            if (areInCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2.0, (left[1] + right[1]) / 2.0, (left[2] + right[2]) / 2.0};
}

// Newton's method on J; nothing when the answer falls outside sRGB.
std::optional<ArgbColor> findResultByJ(double hueRadians, double chroma, double y)
{
    const ViewingConditions &vc = ViewingConditions::standard();
    double j = std::sqrt(y) * 11.0; // a good first guess for J from Y
    // This factor and p1 below are the constant parts of the chroma formula in Cam16::fromXyz,
    // computed once because they don't change with j.
    const double tInnerCoeff = 1.0 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        const double jNormalized = j / 100.0;
        // The test for zero avoids dividing by zero when j is 0.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        // Distance of the colour from grey in the a/b plane, found by solving the formula for t in
        // the forward model; hue then splits it into a and b.
        const double gamma
            = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        // Solves the forward equations for p2, a and b for the three cone responses. With a = b =
        // 0 all three are equal, as a grey needs.
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 linrgb = multiply(tables().linrgbFromScaledDiscount,
            {inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                inverseChromaticAdaptation(bA)});
        // A negative channel ends the search at once and leaves the colour to the bisection.
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return std::nullopt;
        const double fnj = luminance(linrgb);
        if (fnj <= 0)
            return std::nullopt;
        // The last round accepts the result however far its luminance is from y. The margin above
        // 100 allows for rounding error, which delinearized clamps away.
        if (round == kRounds - 1 || std::abs(fnj - y) < 0.002) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return std::nullopt;
            return argbFromLinrgb(linrgb);
        }
        // With j = 50, a luminance of 25 and a target of 20, the step is 5 and j becomes 45.
        j -= (fnj - y) * j / (2.0 * fnj); // Y grows roughly with J squared
    }
    return std::nullopt;
}

} // namespace

Hct Hct::fromArgb(ArgbColor color)
{
    const Cam16 cam = Cam16::fromArgb(color);
    // Tone comes from L*, not from CAM16's J, so it is the same quantity solveHct turns back into
    // luminance.
    return {cam.hue, cam.chroma, lstarFromArgb(color)};
}

ArgbColor solveHct(double hue, double chroma, double tone)
{
    // Hue has no meaning for a grey, and near tone 0 or 100 only black or white remains. Returning
    // here also keeps y strictly between 0 and 100 for the searches; tones beyond the range end as
    // black or white through the clamp.
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    // The inner fmod can leave a negative hue, so a turn is added and reduced again: -30 becomes
    // 330 and 390 becomes 30.
    hue = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    const double hueRadians = hue / 180.0 * kPi;
    const double y = yFromLstar(tone);
    if (const std::optional<ArgbColor> exact = findResultByJ(hueRadians, chroma, y))
        return *exact;
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

} // namespace parcelo
