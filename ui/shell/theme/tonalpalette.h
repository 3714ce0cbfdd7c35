#pragma once

#include "core/settings/argbcolor.h"

namespace parcelo {

// All tones of one hue and chroma: the colour of a role is a palette's colour at that
// role's tone.
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma)
        : m_hue(hue)
        , m_chroma(chroma)
    {
    }

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

    // The colour at tone 0 (black) .. 100 (white); chroma is lowered where sRGB cannot hold it.
    ArgbColor tone(double tone) const;

private:
    double m_hue;
    double m_chroma;
};

} // namespace parcelo
