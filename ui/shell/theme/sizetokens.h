#pragma once

namespace parcelo {

// The sizes the screens share, in logical pixels, and the opacities of the state layers.
// One name per meaning: a 16 that is a spacing and a 16 that is a corner radius change
// apart. Sizes that belong to one view only stay with that view; the page geometry
// (content, dialog and sheet widths) is in layoutmetrics.h.
struct SizeTokens
{
    // Spacing steps of the 4 px grid (gaps, margins, paddings).
    int spacingXXSmall;
    int spacingXSmall;
    int spacingSmall;
    int spacingMedium;
    int spacingLarge;
    int spacingXLarge;
    int spacingXXLarge;
    // The gap between a field or an icon and the text that goes with it (snackbars, sheet
    // messages, the password message, tooltips), off the grid by design.
    int spacingText;

    // Corner radii.
    int radiusSmall;
    int radiusCard;
    int radiusSheet;
    int radiusDialog;

    // Icon glyph sizes.
    int iconSizeSmall;
    int iconSize;
    int iconSizeLarge;
    int iconSizeHero;

    // Control geometry.
    int controlHeight; // buttons
    int touchTarget; // icon buttons, list rows
    int appBarHeight;

    // State layers: the content colour laid over a control at these opacities.
    double stateHover;
    double stateHoverSubtle; // cards and rows, whose surface is larger
    double statePressed;
    double stateFocus;
    double stateFocusFilled; // filled buttons
    double scrimOpacity;
    double disabledContainerOpacity;
};

inline constexpr SizeTokens kSizeTokens {
    .spacingXXSmall = 2,
    .spacingXSmall = 4,
    .spacingSmall = 8,
    .spacingMedium = 12,
    .spacingLarge = 16,
    .spacingXLarge = 24,
    .spacingXXLarge = 32,
    .spacingText = 10,
    .radiusSmall = 4,
    .radiusCard = 16,
    .radiusSheet = 24,
    .radiusDialog = 28,
    .iconSizeSmall = 20,
    .iconSize = 24,
    .iconSizeLarge = 40,
    .iconSizeHero = 128,
    .controlHeight = 40,
    .touchTarget = 48,
    .appBarHeight = 56,
    .stateHover = 0.08,
    .stateHoverSubtle = 0.06,
    .statePressed = 0.10,
    .stateFocus = 0.12,
    .stateFocusFilled = 0.10,
    .scrimOpacity = 0.32,
    .disabledContainerOpacity = 0.12,
};

} // namespace parcelo
