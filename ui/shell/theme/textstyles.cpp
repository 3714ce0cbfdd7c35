/*
 * Maps each text style to a pixel size, weight and letter spacing in one table, then builds a
 * QFont of the given family from that row.
 */
#include "ui/shell/theme/textstyles.h"

namespace parcelo {

namespace {

struct StyleSpec
{
    int pixelSize;
    QFont::Weight weight;
    double letterSpacing; // logical pixels
};

StyleSpec specOf(TextStyle style)
{
    // There is no default branch, so a compiler that checks enum switches can report a style
    // without a row.
    switch (style) {
    case TextStyle::headlineLarge:
        return {32, QFont::Normal, 0};
    case TextStyle::headlineMedium:
        return {28, QFont::Normal, 0};
    case TextStyle::headlineSmall:
        return {24, QFont::Normal, 0};
    case TextStyle::titleLarge:
        return {22, QFont::Normal, 0};
    case TextStyle::titleMedium:
        return {16, QFont::Medium, 0.15};
    case TextStyle::titleSmall:
        return {14, QFont::Medium, 0.1};
    case TextStyle::bodyLarge:
        return {16, QFont::Normal, 0.5};
    case TextStyle::bodyMedium:
        return {14, QFont::Normal, 0.25};
    case TextStyle::bodySmall:
        return {12, QFont::Normal, 0.4};
    case TextStyle::labelLarge:
        return {14, QFont::Medium, 0.1};
    case TextStyle::labelMedium:
        return {12, QFont::Medium, 0.5};
    case TextStyle::labelSmall:
        return {11, QFont::Medium, 0.5};
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it gets 14 px
    // normal without extra spacing.
    return {14, QFont::Normal, 0};
}

} // namespace

QFont textStyleFont(TextStyle style, const QString &family)
{
    const StyleSpec spec = specOf(style);
    QFont font(family);
    font.setPixelSize(spec.pixelSize);
    font.setWeight(spec.weight);
    // AbsoluteSpacing adds the value in pixels after each letter; read as a percentage, 0.5 would
    // all but remove the letter's advance.
    font.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
    // Sentence case everywhere (the toolkit's style would set its buttons in capitals).
    font.setCapitalization(QFont::MixedCase);
    return font;
}

} // namespace parcelo
