/*
 * Declares the flat colour set of a theme, with one macro list as the single source of its names
 * and order. The list expands into the ThemeColor enumerators, whose count sizes the ThemeColors
 * array, so names, indices and array length cannot drift apart. A scheme goes through
 * resolveThemeColors to become such an array, and interpolate takes two of them to give the set in
 * between. A name added to the list gets an enumerator and an array slot by itself, but its colour
 * has to be assigned in resolveThemeColors, or the slot holds an invalid QColor.
 */
#pragma once

#include "ui/shell/theme/colorscheme.h"

#include <QColor>
#include <array>

namespace parcelo {

// Every colour the screens read, resolved from one colour scheme: the scheme's roles with
// their fall-backs, the elevation overlays, the text and divider variants, the component
// overrides and the page gradient's stops. X(name) once per colour, in a fixed order.
#define PARCELO_THEME_COLORS(X)                                                                    \
    X(primary)                                                                                     \
    X(onPrimary)                                                                                   \
    X(primaryContainer)                                                                            \
    X(onPrimaryContainer)                                                                          \
    X(secondary)                                                                                   \
    X(onSecondary)                                                                                 \
    X(secondaryContainer)                                                                          \
    X(onSecondaryContainer)                                                                        \
    X(tertiary)                                                                                    \
    X(onTertiary)                                                                                  \
    X(tertiaryContainer)                                                                           \
    X(onTertiaryContainer)                                                                         \
    X(error)                                                                                       \
    X(onError)                                                                                     \
    X(errorContainer)                                                                              \
    X(onErrorContainer)                                                                            \
    X(background)                                                                                  \
    X(onBackground)                                                                                \
    X(surface)                                                                                     \
    X(onSurface)                                                                                   \
    X(surfaceVariant)                                                                              \
    X(onSurfaceVariant)                                                                            \
    X(surfaceContainerLowest)                                                                      \
    X(surfaceContainerLow)                                                                         \
    X(surfaceContainer)                                                                            \
    X(surfaceContainerHigh)                                                                        \
    X(surfaceContainerHighest)                                                                     \
    X(surfaceRaised)                                                                               \
    X(surfaceElevated)                                                                             \
    X(outline)                                                                                     \
    X(divider)                                                                                     \
    X(mutedText)                                                                                   \
    X(disabledContent)                                                                             \
    X(inverseSurface)                                                                              \
    X(onInverseSurface)                                                                            \
    X(inversePrimary)                                                                              \
    X(surfaceTint)                                                                                 \
    X(shadow)                                                                                      \
    X(scrim)                                                                                       \
    X(dialogBackground)                                                                            \
    X(fabBackground)                                                                               \
    X(fabForeground)                                                                               \
    X(elevatedButtonForeground)                                                                    \
    X(gradientStart)                                                                               \
    X(gradientMiddle)                                                                              \
    X(gradientEnd)

// Index of a colour in ThemeColors. The values run from 0 without gaps in the order of the list:
// primary is 0, onPrimary is 1 and gradientEnd is 45, which makes count 46. Inserting a name in
// the middle shifts the ones after it, so code should go through the enumerators and not through
// stored numbers. The enum is scoped, so using a value as an index takes an explicit cast to
// size_t.
enum class ThemeColor {
// Turns each X(name) of the list into one enumerator. The trailing comma belongs to the macro,
// which lets count follow the last name directly. The macro is undefined right after its use so
// that it does not leak into the files that include this header.
#define PARCELO_THEME_ENUM(name) name,
    // No enumerator is given a value of its own here; that is what keeps count equal to the number
    // of names and valid as the array size.
    PARCELO_THEME_COLORS(PARCELO_THEME_ENUM)
#undef PARCELO_THEME_ENUM
        count
};

using ThemeColors = std::array<QColor, size_t(ThemeColor::count)>;

// The colours of a scheme.
ThemeColors resolveThemeColors(const ColorScheme &scheme);

// Each colour of the way from one set to another (0: from, 1: to), channel by channel.
ThemeColors interpolate(const ThemeColors &from, const ThemeColors &to, double t);

// Converts one colour, alpha included. It is declared here as well as used by resolveThemeColors,
// so that colours outside the set, such as a fixed pair, can be turned into a QColor in the same
// way.
QColor toQColor(ArgbColor color);

} // namespace parcelo
