/*
 * Picks the few component colours that differ from the generated defaults, using a scheme's roles
 * and falling back to a related role where one is unset.
 */
#include "ui/shell/theme/componentstyle.h"

namespace parcelo {

namespace {

constexpr ArgbColor kWhite {0xFFFFFFFFu};

} // namespace

ComponentStyle componentStyle(const ColorScheme &s)
{
    // Only the dark theme puts the floating button in the container colours, each with its own
    // fall-back.
    if (s.brightness == Brightness::dark)
        return {
            .dialogBackground = roleOr(s.surfaceContainer, s.surface),
            .fabBackground = roleOr(s.primaryContainer, s.primary),
            .fabForeground = roleOr(s.onPrimaryContainer, s.onPrimary),
            .elevatedButtonForeground = kWhite,
        };
    return {
        .dialogBackground = roleOr(s.surfaceContainer, s.surface),
        .fabBackground = s.primary,
        .fabForeground = s.onPrimary,
        .elevatedButtonForeground = s.primary,
    };
}

} // namespace parcelo
