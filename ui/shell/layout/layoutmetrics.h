#pragma once

// Widths shared by every screen, in logical pixels.
namespace parcelo {

// Windows narrower than this use the compact layout (app bar, drawer, bottom bar); from
// this width on the wide layout with the side panel.
inline constexpr double kCompactWidthLimit = 700.0;
inline constexpr double kPageMaxContentWidth = 500.0;
inline constexpr double kDialogTextMaxWidth = 372.0;
inline constexpr double kBottomSheetMaxWidth = 440.0;

// The scrolling column page frame: content at most this wide, padded on every side.
inline constexpr double kScrollColumnMaxWidth = 540.0;
inline constexpr double kScrollColumnPadding = 16.0;

constexpr bool isCompactWidth(double windowWidth)
{
    return windowWidth < kCompactWidthLimit;
}

} // namespace parcelo
