#include "tests/ui/support/themeschemes.h"
#include "ui/shell/theme/colorscheme.h"
#include "ui/shell/theme/themecolors.h"
#include "ui/shell/theme/themeroles.h"

#include <QColor>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace parcelo;
using test::kAccents;

// Every text role on every surface it is drawn on, in both themes and for accents of every
// kind of hue and chroma, meets WCAG contrast: 4.5:1 for body and caption text, 3:1 for
// large text and for the focus ring against what lies beside it. The colours the design
// fixes (muted text, the pairing answers' white on green and red) are part of the look
// whatever their contrast: they are listed apart, as they are drawn.

namespace {

constexpr double kBodyText = 4.5;
constexpr double kLargeTextOrFocus = 3.0;

double channel(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// A colour with alpha as it shows over an opaque one.
QColor over(const QColor &top, const QColor &under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
        float(top.greenF() * a + under.greenF() * (1 - a)),
        float(top.blueF() * a + under.blueF() * (1 - a)));
}

double contrast(const QColor &text, const QColor &surface)
{
    const double a = luminance(over(text, surface));
    const double b = luminance(surface);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

const char *nameOf(ThemeColor role)
{
    static const char *const names[] = {
#define PARCELO_THEME_NAME(name) #name,
        PARCELO_THEME_COLORS(PARCELO_THEME_NAME)
#undef PARCELO_THEME_NAME
    };
    return names[size_t(role)];
}

using R = ThemeColor;

std::string hex(const QColor &c)
{
    return c.name(QColor::HexArgb).toStdString();
}

// The surfaces that texts of the screens lie on (pages, cards, tiles, dialogs, sheets,
// panels); the page gradient's stops are laid over the page surface.
const std::vector<R> kSurfaces = {R::surface, R::surfaceRaised, R::surfaceElevated,
    R::surfaceContainerLowest, R::surfaceContainerLow, R::surfaceContainer, R::surfaceContainerHigh,
    R::surfaceContainerHighest, R::dialogBackground, R::gradientStart, R::gradientMiddle,
    R::gradientEnd};

struct Pair
{
    R text;
    std::vector<R> on;
    double minimum;
    // Whether the pair still reads when the scheme lacks its optional roles. The focus ring
    // on a selected destination does not: without a secondary container the destination
    // takes the ring's own colour.
    bool withoutOptionalRoles = true;
};

const std::vector<Pair> kPairs = {
    {R::onSurface, kSurfaces, kBodyText},
    {R::onSurfaceVariant, kSurfaces, kBodyText},
    // Text buttons, links, selected labels.
    {R::primary, kSurfaces, kBodyText},
    {R::error, kSurfaces, kBodyText},
    {R::onPrimary, {R::primary}, kBodyText},
    {R::onPrimaryContainer, {R::primaryContainer}, kBodyText},
    {R::onSecondaryContainer, {R::secondaryContainer}, kBodyText},
    {R::onError, {R::error}, kBodyText},
    {R::onErrorContainer, {R::errorContainer}, kBodyText},
    {R::onInverseSurface, {R::inverseSurface}, kBodyText},
    {R::fabForeground, {R::fabBackground}, kBodyText},
    // The track of a switch that is off.
    {R::outline, kSurfaces, kLargeTextOrFocus},
    // The focus ring, beside any control on any surface and on a selected destination.
    {R::secondary, kSurfaces, kLargeTextOrFocus},
    {R::secondary, {R::secondaryContainer}, kLargeTextOrFocus, false},
};

} // namespace

TEST(Contrast, EveryTextRoleOnItsSurfaces)
{
    for (const test::Accent &accent : kAccents) {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const ColorScheme full = buildAppColorScheme(b, accent.seed, {});
            // A scheme lacking its optional roles falls back to pairs that read as well.
            for (const ColorScheme &scheme : {full, test::withoutOptionalRoles(full)}) {
                const ThemeColors colors = resolveThemeColors(scheme);
                const QColor page = colors[size_t(R::surface)];
                for (const Pair &pair : kPairs) {
                    if (scheme != full && !pair.withoutOptionalRoles)
                        continue;
                    for (R on : pair.on) {
                        // Surfaces with alpha (the gradient's stops) show over the page.
                        const QColor surface = over(colors[size_t(on)], page);
                        const double ratio = contrast(colors[size_t(pair.text)], surface);
                        EXPECT_GE(ratio, pair.minimum)
                            << nameOf(pair.text) << " on " << nameOf(on) << ", accent "
                            << accent.name << (b == Brightness::dark ? ", dark" : ", light")
                            << (scheme == full ? "" : ", without optional roles");
                    }
                }
            }
        }
    }
}

// Disabled contents are exempt from the minimum, but must still look different from
// enabled ones.
TEST(Contrast, DisabledContentIsDimmerThanText)
{
    for (Brightness b : {Brightness::light, Brightness::dark}) {
        const ThemeColors colors = resolveThemeColors(buildAppColorScheme(b, {}, {}));
        const QColor surface = colors[size_t(R::surface)];
        EXPECT_LT(contrast(colors[size_t(R::disabledContent)], surface),
            contrast(colors[size_t(R::mutedText)], surface));
    }
}

// The design's fixed colours, exempt from the minimums above: muted text is on-surface at
// half opacity in every theme and for every accent, and the pairing answers are white on
// their green and red.
TEST(Contrast, TheDesignsFixedColoursStayAsDrawn)
{
    for (const test::Accent &accent : kAccents) {
        for (Brightness b : {Brightness::light, Brightness::dark}) {
            const ThemeColors colors = resolveThemeColors(buildAppColorScheme(b, accent.seed, {}));
            QColor expected = colors[size_t(R::onSurface)];
            expected.setAlpha(128);
            EXPECT_EQ(hex(colors[size_t(R::mutedText)]), hex(expected))
                << "accent " << accent.name << (b == Brightness::dark ? ", dark" : ", light");
        }
    }
    const struct
    {
        FixedColorPair pair;
        QRgb background, foreground;
    } answers[] = {
        {kApproveColors, 0xFF4CAF50u, 0xFFFFFFFFu},
        {kDeclineColors, 0xFFF44336u, 0xFFFFFFFFu},
    };
    for (const auto &answer : answers) {
        EXPECT_EQ(hex(toQColor(answer.pair.background)), hex(QColor::fromRgba(answer.background)));
        EXPECT_EQ(hex(toQColor(answer.pair.foreground)), hex(QColor::fromRgba(answer.foreground)))
            << hex(QColor::fromRgba(answer.background));
    }
}
