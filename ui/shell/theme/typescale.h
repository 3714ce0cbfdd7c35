#pragma once

namespace parcelo {

// One text style in logical pixels: QML's font.pixelSize, a fixed line height,
// font.weight (400 regular, 500 medium) and font.letterSpacing.
struct TextStyle
{
    double pixelSize;
    double lineHeight;
    int weight;
    double letterSpacing;
};

// The Material 3 type scale, for the styles the screens use.
struct TypeScale
{
    TextStyle headlineLarge, headlineSmall;
    TextStyle titleLarge, titleMedium;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

inline constexpr TypeScale kTypeScale {
    .headlineLarge {32, 40, 400, 0},
    .headlineSmall {24, 32, 400, 0},
    .titleLarge {22, 28, 400, 0},
    .titleMedium {16, 24, 500, 0.15},
    .bodyLarge {16, 24, 400, 0.5},
    .bodyMedium {14, 20, 400, 0.25},
    .bodySmall {12, 16, 400, 0.4},
    .labelLarge {14, 20, 500, 0.1},
    .labelMedium {12, 16, 500, 0.5},
    .labelSmall {11, 16, 500, 0.5},
};

} // namespace parcelo
