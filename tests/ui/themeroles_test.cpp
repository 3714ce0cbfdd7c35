/*
 * Checks that themeRoles and componentStyle carry a scheme's colours over, replace unset ones from
 * the same scheme and derive the tinted surfaces. Tests start from a complete scheme made by
 * schemeOf; the fall-back cases clear some of its fields and resolve it again, because a result
 * taken earlier does not follow the scheme. Most expected values are read from the scheme itself,
 * so they hold whatever its default colours are.
 */
#include "ui/shell/theme/componentstyle.h"
#include "ui/shell/theme/themeroles.h"

#include <gtest/gtest.h>

using namespace parcelo;

namespace {

constexpr ArgbColor kWhite {0xFFFFFFFFu};
constexpr ArgbColor kBlack {0xFF000000u};
// A value-initialised colour counts as a missing role; assigning it to a field is how the tests
// below take a role away.
constexpr ArgbColor kUnset {};

ColorScheme schemeOf(Brightness brightness)
{
    return buildAppColorScheme(brightness, std::nullopt, std::nullopt);
}

} // namespace

TEST(ThemeRoles, AccessorsReadTheirRoles)
{
    for (Brightness b : {Brightness::light, Brightness::dark}) {
        const ColorScheme s = schemeOf(b);
        const ThemeRoles r = themeRoles(s);
        EXPECT_EQ(r.primaryContainer, s.primaryContainer);
        EXPECT_EQ(r.onSurfaceVariant, s.onSurfaceVariant);
        EXPECT_EQ(r.divider, s.outlineVariant);
        EXPECT_EQ(r.inversePrimary, s.inversePrimary);
        EXPECT_EQ(r.surfaceTint, s.primary);
        EXPECT_EQ(r.mutedText, s.onSurfaceVariant);
        // 0x61 is 97 of 255, about 38 % opacity. The mask drops onSurface's own alpha and keeps
        // its red, green and blue.
        EXPECT_EQ(r.disabledContent.argb, (s.onSurface.argb & 0x00FFFFFFu) | 0x61000000u);
        EXPECT_EQ(r.isDark, b == Brightness::dark);
        EXPECT_EQ(r.surfaceRaised, applySurfaceTint(s.surface, s.primary, 3));
        EXPECT_EQ(r.surfaceElevated, applySurfaceTint(s.surface, s.primary, 5));
        // Without this, a tint that did nothing could satisfy the two checks above.
        EXPECT_NE(r.surfaceRaised, s.surface);
    }
}

// A role the scheme leaves unset is read through its fall-back chain.
TEST(ThemeRoles, AbsentRolesFallBack)
{
    const ColorScheme full = schemeOf(Brightness::light);
    ColorScheme s = full;
    // Pointers to members let one loop clear all these roles, while the untouched copy supplies
    // the expected colours.
    for (ArgbColor ColorScheme::*role : {&ColorScheme::primaryContainer,
             &ColorScheme::onPrimaryContainer, &ColorScheme::secondaryContainer,
             &ColorScheme::surfaceContainerLow, &ColorScheme::onSurfaceVariant,
             &ColorScheme::outlineVariant, &ColorScheme::errorContainer,
             &ColorScheme::onErrorContainer, &ColorScheme::onInverseSurface,
             &ColorScheme::inversePrimary, &ColorScheme::surfaceTint})
        s.*role = kUnset;
    // A colour of its own shows which link of the chain the divider takes: onBackground comes
    // first, and onSurface only when that is unset too.
    s.onBackground = ArgbColor {0xFF112233u};

    const ThemeRoles r = themeRoles(s);
    EXPECT_EQ(r.primaryContainer, full.primary);
    EXPECT_EQ(r.onPrimaryContainer, full.onPrimary);
    EXPECT_EQ(r.secondaryContainer, full.secondary);
    EXPECT_EQ(r.surfaceContainerLow, full.surface);
    EXPECT_EQ(r.onSurfaceVariant, full.onSurface);
    EXPECT_EQ(r.divider, s.onBackground);
    EXPECT_EQ(r.errorContainer, full.error);
    EXPECT_EQ(r.onErrorContainer, full.onError);
    EXPECT_EQ(r.onInverseSurface, full.surface);
    EXPECT_EQ(r.inversePrimary, full.onPrimary);
    EXPECT_EQ(r.surfaceTint, full.primary);
    // The tint is unset here as well, so the raised surface must be mixed with its fall-back, the
    // primary colour.
    EXPECT_EQ(r.surfaceRaised, applySurfaceTint(full.surface, full.primary, 3));

    s.onBackground = kUnset;
    EXPECT_EQ(themeRoles(s).divider, full.onSurface);
}

TEST(ThemeRoles, ElevationTintFollowsMaterialLevels)
{
    // No tint at or below zero, then a rise with elevation up to 12; 24 gives the same 0.14 as 12.
    const struct
    {
        double elevation, opacity;
    } levels[] = {{-1, 0}, {0, 0}, {1, 0.05}, {2, 0.065}, {3, 0.08}, {5, 0.10}, {6, 0.11},
        {8, 0.12}, {12, 0.14}, {24, 0.14}};
    for (const auto &l : levels)
        EXPECT_NEAR(surfaceTintOpacity(l.elevation), l.opacity, 1e-9) << l.elevation;

    EXPECT_EQ(applySurfaceTint(kWhite, kBlack, 0), kWhite);
    // 8 % black over white: alpha 20 of 255 leaves 235.
    EXPECT_EQ(applySurfaceTint(kWhite, kBlack, 3).argb, 0xFFEBEBEBu);
    // The reverse mix: 8 % of 255 is 20.4, taken as 20, which is 0x14 in each channel.
    EXPECT_EQ(applySurfaceTint(kBlack, kWhite, 3).argb, 0xFF141414u);
}

TEST(ComponentStyle, OverridesPerBrightness)
{
    const ColorScheme light = schemeOf(Brightness::light);
    const ComponentStyle l = componentStyle(light);
    EXPECT_EQ(l.dialogBackground, light.surfaceContainer);
    EXPECT_EQ(l.fabBackground, light.primary);
    EXPECT_EQ(l.fabForeground, light.onPrimary);
    EXPECT_EQ(l.elevatedButtonForeground, light.primary);

    ColorScheme dark = schemeOf(Brightness::dark);
    const ComponentStyle d = componentStyle(dark);
    EXPECT_EQ(d.dialogBackground, dark.surfaceContainer);
    EXPECT_EQ(d.fabBackground, dark.primaryContainer);
    EXPECT_EQ(d.fabForeground, dark.onPrimaryContainer);
    // This white is fixed and not a role of the scheme, unlike the light theme's primary.
    EXPECT_EQ(d.elevatedButtonForeground, kWhite);

    // The button's background and text fall back together to primary and onPrimary, so they remain
    // a matching pair.
    dark.surfaceContainer = dark.primaryContainer = dark.onPrimaryContainer = kUnset;
    const ComponentStyle fallBack = componentStyle(dark);
    EXPECT_EQ(fallBack.dialogBackground, dark.surface);
    EXPECT_EQ(fallBack.fabBackground, dark.primary);
    EXPECT_EQ(fallBack.fabForeground, dark.onPrimary);
}
