/*
 * Gets a palette's colour by solving for its stored hue and chroma at the requested tone.
 */
#include "ui/shell/theme/tonalpalette.h"

#include "ui/shell/theme/hct.h"

namespace parcelo {

ArgbColor TonalPalette::tone(double tone) const
{
    return solveHct(m_hue, m_chroma, tone);
}

} // namespace parcelo
