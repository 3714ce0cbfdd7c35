#pragma once

#include "i18n/applocale.h"

#include <QFont>
#include <QString>

namespace parcelo {

// The type scale of the screens (the design system's sizes, weights and letter spacing).
enum class TextStyle {
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall
};

// The font of a style in a family.
QFont textStyleFont(TextStyle style, const QString &family);

} // namespace parcelo
