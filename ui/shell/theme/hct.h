#pragma once

#include "core/settings/argbcolor.h"

namespace parcelo {

// A colour in the HCT space of Material colour: CAM16 hue and chroma with CIE L* as tone.
// Tone is what contrast depends on, so palettes vary tone at a fixed hue and chroma.
struct Hct
{
    double hue = 0; // degrees, 0 <= hue < 360
    double chroma = 0;
    double tone = 0; // 0 (black) .. 100 (white)

    static Hct fromArgb(ArgbColor color);
};

// The sRGB colour of that hue, chroma and tone. Tone is kept exactly (to 8-bit precision);
// when sRGB cannot hold the chroma at that hue and tone, the result has the hue and the
// largest chroma sRGB can show there.
ArgbColor solveHct(double hue, double chroma, double tone);

} // namespace parcelo
