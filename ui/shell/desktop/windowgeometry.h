#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace parcelo {

class PreferencesStore;

// One display as the placement sees it: its full size and, when it reports one, the part
// that windows may use (without panels and docks).
struct DisplayInfo
{
    QSizeF size;
    std::optional<QSizeF> visibleSize;
};

// What the preferences remember of the window; either half may be missing.
struct WindowDimensions
{
    std::optional<QSizeF> size;
    std::optional<QPointF> position;
};

inline constexpr double kMinimumWindowWidth = 400;
inline constexpr double kMinimumWindowHeight = 500;
inline constexpr double kDefaultWindowWidth = 820;
inline constexpr double kDefaultWindowHeight = 680;

// "window_dimensions" ({"x","y","width","height"} as JSON text); when that is absent or
// unusable, the four legacy real keys, each half only when both of its keys are there.
WindowDimensions readWindowDimensions(const PreferencesStore &prefs);

// Writes "window_dimensions" (never the legacy keys). Throws when the store cannot write.
void saveWindowDimensions(PreferencesStore &prefs, QPointF position, QSizeF size);

// The displays are taken as standing side by side from the origin in list order: the
// position is on a display when it lies inside the combined width (the sum of all widths)
// and the height of the tallest one. No position: false.
bool isPositionOnDisplay(
    const std::optional<QPointF> &position, const QList<DisplayInfo> &displays);

// 820 x 680 limited to the primary display's visible area (its full size when it reports
// none), never below 400 x 500.
QSizeF defaultWindowSize(const DisplayInfo &primary);

} // namespace parcelo
