#pragma once

#include "ui/shell/theme/colorscheme.h"

namespace parcelo {

// Where the themes depart from Material 3's generated component defaults.
struct ComponentStyle
{
    ArgbColor dialogBackground; // surface container, else surface
    // The floating action button is a circle without border in these colours.
    ArgbColor fabBackground, fabForeground;
    // Text and icon of elevated buttons: white in the dark theme, Material's primary in the
    // light one.
    ArgbColor elevatedButtonForeground;
};

ComponentStyle componentStyle(const ColorScheme &scheme);

// Padding of text and elevated buttons on every side (desktop).
inline constexpr double kButtonPadding = 16.0;

// The themes use visual density (-1, -1), one step denser than standard. A step is 4 logical
// pixels: controls (buttons, text fields, list tiles, checkboxes) are 4 px lower and their
// minimum widths 4 px narrower than Material 3's defaults. QML adds this to the default
// implicit height (and minimum width) of a control.
inline constexpr double kDensityAdjustment = -4.0;

} // namespace parcelo
