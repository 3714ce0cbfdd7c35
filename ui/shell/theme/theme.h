/*
 * Turns a mode, an accent, a dynamic seed and the system brightness into a colour scheme, and
 * serves colours, fonts and sizes to QML as bindable properties. Inputs come in through
 * readInputs() or setInputs() and end in applyScheme(), which sets m_target and either lets the
 * animation carry m_current there or copies it at once. The colour getters read m_current, while
 * scheme() and brightness() already describe the target, so the two differ while a fade runs.
 * Fonts depend on the family alone and are notified separately from colours; sizes are constants.
 */
#pragma once

#include "core/settings/thememode.h"
#include "i18n/applocale.h"
#include "ui/shell/layout/layoutmetrics.h"
#include "ui/shell/theme/colorscheme.h"
#include "ui/shell/theme/sizetokens.h"
#include "ui/shell/theme/themecolors.h"
#include "ui/shell/theme/themeroles.h"
#include "ui/shell/theme/typescale.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>
#include <optional>

// Only pointers to these two appear in this header, so declaring them is enough and users of the
// theme are spared the QML engine headers.
class QQmlEngine;
class QJSEngine;

namespace parcelo {

// Used here only by pointer or reference; theme.cpp includes the headers that it needs to call
// them.
class SettingsService;
class SystemAppearance;
class UiContext;

// The two themes of the window (light and dark, from the accent colour, else the system's
// dynamic colour, else the default) and the one in use: every colour role and text style
// the screens read, and the sizes they share (kSizeTokens). QML reads colours, fonts and
// shared sizes only from here (and sets the Material style from it). A change of theme
// mode, accent colour or system brightness moves every colour to its new value over
// kThemeAnimation, linearly.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY brightnessChanged)
    Q_PROPERTY(int mode READ modeIndex NOTIFY brightnessChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontsChanged)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY colorsChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceRaised READ surfaceRaised NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceElevated READ surfaceElevated NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY colorsChanged)
    Q_PROPERTY(QColor mutedText READ mutedText NOTIFY colorsChanged)
    Q_PROPERTY(QColor disabledContent READ disabledContent NOTIFY colorsChanged)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor onInverseSurface READ onInverseSurface NOTIFY colorsChanged)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY colorsChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    Q_PROPERTY(QColor dialogBackground READ dialogBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor fabBackground READ fabBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor fabForeground READ fabForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor elevatedButtonForeground READ elevatedButtonForeground NOTIFY colorsChanged)
    Q_PROPERTY(QColor approve READ approve CONSTANT)
    Q_PROPERTY(QColor onApprove READ onApprove CONSTANT)
    Q_PROPERTY(QColor decline READ decline CONSTANT)
    Q_PROPERTY(QColor onDecline READ onDecline CONSTANT)
    Q_PROPERTY(QColor gradientStart READ gradientStart NOTIFY colorsChanged)
    Q_PROPERTY(QColor gradientMiddle READ gradientMiddle NOTIFY colorsChanged)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd NOTIFY colorsChanged)
    Q_PROPERTY(int spacingXXSmall READ spacingXXSmall CONSTANT)
    Q_PROPERTY(int spacingXSmall READ spacingXSmall CONSTANT)
    Q_PROPERTY(int spacingSmall READ spacingSmall CONSTANT)
    Q_PROPERTY(int spacingMedium READ spacingMedium CONSTANT)
    Q_PROPERTY(int spacingLarge READ spacingLarge CONSTANT)
    Q_PROPERTY(int spacingXLarge READ spacingXLarge CONSTANT)
    Q_PROPERTY(int spacingXXLarge READ spacingXXLarge CONSTANT)
    Q_PROPERTY(int spacingText READ spacingText CONSTANT)
    Q_PROPERTY(int radiusSmall READ radiusSmall CONSTANT)
    Q_PROPERTY(int radiusCard READ radiusCard CONSTANT)
    Q_PROPERTY(int radiusSheet READ radiusSheet CONSTANT)
    Q_PROPERTY(int radiusDialog READ radiusDialog CONSTANT)
    Q_PROPERTY(int iconSizeSmall READ iconSizeSmall CONSTANT)
    Q_PROPERTY(int iconSize READ iconSize CONSTANT)
    Q_PROPERTY(int iconSizeLarge READ iconSizeLarge CONSTANT)
    Q_PROPERTY(int iconSizeHero READ iconSizeHero CONSTANT)
    Q_PROPERTY(int controlHeight READ controlHeight CONSTANT)
    Q_PROPERTY(int touchTarget READ touchTarget CONSTANT)
    Q_PROPERTY(int appBarHeight READ appBarHeight CONSTANT)
    Q_PROPERTY(qreal scrollColumnMaxWidth READ scrollColumnMaxWidth CONSTANT)
    Q_PROPERTY(qreal stateHover READ stateHover CONSTANT)
    Q_PROPERTY(qreal stateHoverSubtle READ stateHoverSubtle CONSTANT)
    Q_PROPERTY(qreal statePressed READ statePressed CONSTANT)
    Q_PROPERTY(qreal stateFocus READ stateFocus CONSTANT)
    Q_PROPERTY(qreal stateFocusFilled READ stateFocusFilled CONSTANT)
    Q_PROPERTY(qreal scrimOpacity READ scrimOpacity CONSTANT)
    Q_PROPERTY(qreal disabledContainerOpacity READ disabledContainerOpacity CONSTANT)
    Q_PROPERTY(qreal tooltipZ READ tooltipZ CONSTANT)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge NOTIFY fontsChanged)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall NOTIFY fontsChanged)
    Q_PROPERTY(QFont titleLarge READ titleLarge NOTIFY fontsChanged)
    Q_PROPERTY(QFont titleMedium READ titleMedium NOTIFY fontsChanged)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY fontsChanged)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium NOTIFY fontsChanged)
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY fontsChanged)
    Q_PROPERTY(QFont labelLarge READ labelLarge NOTIFY fontsChanged)
    Q_PROPERTY(QFont labelMedium READ labelMedium NOTIFY fontsChanged)
    Q_PROPERTY(QFont labelSmall READ labelSmall NOTIFY fontsChanged)

public:
    // Follows the settings, the system brightness and the interface language by itself. It keeps a
    // pointer to ui and reads it again at each change, so ui must outlive the theme. The colours
    // are already final when the constructor returns, with no fade under way.
    explicit Theme(UiContext &ui);
    ~Theme() override;
    // The QML engine calls this to obtain the singleton. The lookup goes by engine, and the second
    // argument is not used.
    static Theme *create(QQmlEngine *qml, QJSEngine *);

    // The values a scheme is built from. Two equal sets count as no change, so whatever should
    // trigger a new scheme has to be a field here.
    struct Inputs
    {
        // With the default mode the result depends on the system field below, which makes a
        // default Inputs a light theme.
        ThemeMode mode = ThemeMode::system;
        // Empty means that no accent is chosen, which differs from holding some default colour:
        // the scheme builder receives the empty optional as it is.
        std::optional<ArgbColor> accent;
        // Handed to the scheme builder next to the accent. readInputs() copies it from the
        // services but connects to no change of it, so a new seed is picked up at the next change
        // of another source.
        std::optional<ArgbColor> dynamicSeed;
        // Decides the brightness only in system mode, yet it always takes part in the comparison.
        // In light mode a desktop turning dark therefore passes setInputs(), yields an equal
        // scheme and ends in brightnessChanged() without a fade.
        Brightness system = Brightness::light;
        // The defaulted comparison covers all fields, so a field added later is compared without
        // further work.
        bool operator==(const Inputs &) const = default;
    };
    // A theme without services, driven by setInputs() (tests, previews). (A QML singleton
    // must not have a default constructor: the engine would take it over create().)
    explicit Theme(Inputs inputs);

    // The brightness a mode gives on a system of the given brightness.
    static Brightness brightnessFor(ThemeMode mode, Brightness system);

    // Takes effect before it returns as far as scheme() and brightness() go, while the colours
    // follow during the fade. Inputs equal to the current ones are ignored and emit nothing. On a
    // theme built from a UiContext the next readInputs() replaces what was set here.
    void setInputs(Inputs inputs);
    // The inputs last accepted, including an accent or system brightness that made no difference
    // to the scheme.
    const Inputs &inputs() const { return m_inputs; }
    // The scheme the theme is moving to (or shows).
    const ColorScheme &scheme() const { return m_scheme; }
    // Belongs to the target scheme, so it flips at the start of a fade, when the colours on screen
    // are still those of the old brightness.
    Brightness brightness() const { return m_scheme.brightness; }
    bool isDark() const { return brightness() == Brightness::dark; }
    // QML sees the mode as the plain number of its enumerator, so reordering ThemeMode changes
    // what QML comparisons mean.
    int modeIndex() const { return int(m_inputs.mode); }
    // True only while the fade runs; a theme whose colours were set at once reports false.
    bool isAnimating() const;

    // The enumerator's number is the index into the colour set, so each role passed here needs its
    // own entry there. During a fade the result is a blend of the old and the new colour.
    QColor color(ThemeColor role) const { return m_current[size_t(role)]; }
    // A style of the type scale in the current family.
    QFont font(const TextStyle &style) const;
    // Empty when no CJK face was chosen and there is no QGuiApplication to supply a default font.
    QString fontFamily() const { return m_fontFamily; }
    // Does not depend on the language, so its property is constant while fontFamily has a
    // notifier.
    QString iconFontFamily() const;
    // The family for an interface language: the CJK languages get the Noto CJK face of
    // their own region where it is installed, so shared characters take their own forms.
    static QString fontFamilyFor(AppLocale locale);

    // The role getters from here on forward to color(), and their properties share the
    // colorsChanged() notifier. A new role needs an enumerator with an entry in the colour set, a
    // getter and a property line; without the property QML cannot bind to it.
    QColor primary() const { return color(ThemeColor::primary); }
    QColor onPrimary() const { return color(ThemeColor::onPrimary); }
    QColor primaryContainer() const { return color(ThemeColor::primaryContainer); }
    QColor onPrimaryContainer() const { return color(ThemeColor::onPrimaryContainer); }
    QColor secondary() const { return color(ThemeColor::secondary); }
    QColor onSecondary() const { return color(ThemeColor::onSecondary); }
    QColor secondaryContainer() const { return color(ThemeColor::secondaryContainer); }
    QColor onSecondaryContainer() const { return color(ThemeColor::onSecondaryContainer); }
    QColor tertiary() const { return color(ThemeColor::tertiary); }
    QColor onTertiary() const { return color(ThemeColor::onTertiary); }
    QColor tertiaryContainer() const { return color(ThemeColor::tertiaryContainer); }
    QColor onTertiaryContainer() const { return color(ThemeColor::onTertiaryContainer); }
    // The error roles fade with the scheme like the others, unlike the fixed approve and decline
    // colours further down.
    QColor error() const { return color(ThemeColor::error); }
    QColor onError() const { return color(ThemeColor::onError); }
    QColor errorContainer() const { return color(ThemeColor::errorContainer); }
    QColor onErrorContainer() const { return color(ThemeColor::onErrorContainer); }
    QColor background() const { return color(ThemeColor::background); }
    QColor onBackground() const { return color(ThemeColor::onBackground); }
    QColor surface() const { return color(ThemeColor::surface); }
    QColor onSurface() const { return color(ThemeColor::onSurface); }
    QColor surfaceVariant() const { return color(ThemeColor::surfaceVariant); }
    QColor onSurfaceVariant() const { return color(ThemeColor::onSurfaceVariant); }
    // The container surfaces are separate roles, not shades worked out here from surface, so each
    // is blended on its own during a fade.
    QColor surfaceContainerLowest() const { return color(ThemeColor::surfaceContainerLowest); }
    QColor surfaceContainerLow() const { return color(ThemeColor::surfaceContainerLow); }
    QColor surfaceContainer() const { return color(ThemeColor::surfaceContainer); }
    QColor surfaceContainerHigh() const { return color(ThemeColor::surfaceContainerHigh); }
    QColor surfaceContainerHighest() const { return color(ThemeColor::surfaceContainerHighest); }
    QColor surfaceRaised() const { return color(ThemeColor::surfaceRaised); }
    QColor surfaceElevated() const { return color(ThemeColor::surfaceElevated); }
    QColor outline() const { return color(ThemeColor::outline); }
    QColor divider() const { return color(ThemeColor::divider); }
    QColor mutedText() const { return color(ThemeColor::mutedText); }
    QColor disabledContent() const { return color(ThemeColor::disabledContent); }
    // The inverse roles are likewise entries of the current colour set; nothing is inverted at the
    // time of the call.
    QColor inverseSurface() const { return color(ThemeColor::inverseSurface); }
    QColor onInverseSurface() const { return color(ThemeColor::onInverseSurface); }
    QColor inversePrimary() const { return color(ThemeColor::inversePrimary); }
    QColor surfaceTint() const { return color(ThemeColor::surfaceTint); }
    QColor shadow() const { return color(ThemeColor::shadow); }
    QColor scrim() const { return color(ThemeColor::scrim); }
    // Roles named after a control go the same way as the general ones, so a control fades in step
    // with the page around it.
    QColor dialogBackground() const { return color(ThemeColor::dialogBackground); }
    QColor fabBackground() const { return color(ThemeColor::fabBackground); }
    QColor fabForeground() const { return color(ThemeColor::fabForeground); }
    QColor elevatedButtonForeground() const { return color(ThemeColor::elevatedButtonForeground); }
    // These four come from fixed pairs and not from the scheme, so they stay the same in light and
    // dark and under any accent. That is why they can be static and their properties constant.
    static QColor approve() { return toQColor(kApproveColors.background); }
    static QColor onApprove() { return toQColor(kApproveColors.foreground); }
    static QColor decline() { return toQColor(kDeclineColors.background); }
    static QColor onDecline() { return toQColor(kDeclineColors.foreground); }
    // The gradient's colours are part of the animated set, so they move together with the roles
    // and reach QML through colorsChanged().
    QColor gradientStart() const { return color(ThemeColor::gradientStart); }
    QColor gradientMiddle() const { return color(ThemeColor::gradientMiddle); }
    QColor gradientEnd() const { return color(ThemeColor::gradientEnd); }
    // The size getters need no theme object and return compile-time values. Their properties are
    // constant, so QML may read them once and keep the result; making one variable would also
    // require a notifier.
    static int spacingXXSmall() { return kSizeTokens.spacingXXSmall; }
    static int spacingXSmall() { return kSizeTokens.spacingXSmall; }
    static int spacingSmall() { return kSizeTokens.spacingSmall; }
    static int spacingMedium() { return kSizeTokens.spacingMedium; }
    static int spacingLarge() { return kSizeTokens.spacingLarge; }
    static int spacingXLarge() { return kSizeTokens.spacingXLarge; }
    static int spacingXXLarge() { return kSizeTokens.spacingXXLarge; }
    static int spacingText() { return kSizeTokens.spacingText; }
    // Radii have their own tokens even where a number matches a spacing: radiusCard and
    // spacingLarge are both 16 but can change independently.
    static int radiusSmall() { return kSizeTokens.radiusSmall; }
    static int radiusCard() { return kSizeTokens.radiusCard; }
    static int radiusSheet() { return kSizeTokens.radiusSheet; }
    static int radiusDialog() { return kSizeTokens.radiusDialog; }
    // An icon of iconSize 24 centred in a touchTarget of 48 leaves 12 pixels on each side, so
    // changing either value shifts that margin.
    static int iconSizeSmall() { return kSizeTokens.iconSizeSmall; }
    static int iconSize() { return kSizeTokens.iconSize; }
    static int iconSizeLarge() { return kSizeTokens.iconSizeLarge; }
    static int iconSizeHero() { return kSizeTokens.iconSizeHero; }
    static int controlHeight() { return kSizeTokens.controlHeight; }
    static int touchTarget() { return kSizeTokens.touchTarget; }
    static int appBarHeight() { return kSizeTokens.appBarHeight; }
    // The width of a scrolling page column (ScrollColumnPage and the list pages like it).
    static qreal scrollColumnMaxWidth() { return kScrollColumnMaxWidth; }
    // Opacities run from 0 to 1. At stateHover 0.08, black content over a white control gives 255
    // × 0.92, about 235 in each channel.
    static qreal stateHover() { return kSizeTokens.stateHover; }
    static qreal stateHoverSubtle() { return kSizeTokens.stateHoverSubtle; }
    static qreal statePressed() { return kSizeTokens.statePressed; }
    static qreal stateFocus() { return kSizeTokens.stateFocus; }
    static qreal stateFocusFilled() { return kSizeTokens.stateFocusFilled; }
    // Kept apart from the scrim colour role: this is a fixed number, while the colour comes from
    // the scheme and can fade.
    static qreal scrimOpacity() { return kSizeTokens.scrimOpacity; }
    static qreal disabledContainerOpacity() { return kSizeTokens.disabledContainerOpacity; }
    // Tooltips stack above every page, dialog and sheet of the window (each takes the next
    // z from 1 up) and under the focus ring.
    static qreal tooltipZ() { return 900000.0; }
    // The style getters build a new QFont at each call from the current family, so there is no
    // stored font to refresh when the language changes. Their properties are notified by
    // fontsChanged(), and a colour change does not make QML read them again.
    QFont headlineLarge() const { return font(kTypeScale.headlineLarge); }
    QFont headlineSmall() const { return font(kTypeScale.headlineSmall); }
    QFont titleLarge() const { return font(kTypeScale.titleLarge); }
    QFont titleMedium() const { return font(kTypeScale.titleMedium); }
    QFont bodyLarge() const { return font(kTypeScale.bodyLarge); }
    QFont bodyMedium() const { return font(kTypeScale.bodyMedium); }
    QFont bodySmall() const { return font(kTypeScale.bodySmall); }
    QFont labelLarge() const { return font(kTypeScale.labelLarge); }
    QFont labelMedium() const { return font(kTypeScale.labelMedium); }
    QFont labelSmall() const { return font(kTypeScale.labelSmall); }

Q_SIGNALS:
    // Emitted after m_current is written: once for a change made at once, and at each animation
    // step during a fade. A handler connected here runs many times per theme change, so it should
    // stay cheap.
    void colorsChanged();
    // Serves both dark and mode, so it can arrive when dark has not changed. It is emitted after
    // m_scheme is replaced, and a handler reading isDark() gets the new value.
    void brightnessChanged();
    // Emitted only when the family really differs; switching between two languages that both use
    // the desktop's font stays silent.
    void fontsChanged();

private:
    // Takes no arguments because it collects all inputs afresh, which lets different change
    // signals connect to it directly, whichever of the sources changed.
    void readInputs();
    // With animate false the target is copied to m_current at once, as for the first scheme, when
    // there are no earlier colours to fade from.
    void applyScheme(bool animate);

    // Not owned, and null in a theme built from Inputs.
    UiContext *m_ui = nullptr;
    // A child of this theme, so QObject deletes it. It stays null in a theme built from Inputs,
    // which then never hears of system changes.
    SystemAppearance *m_system = nullptr;
    // Compared with incoming inputs to drop repeats.
    Inputs m_inputs;
    // The scheme that m_target was resolved from; comparing it with a newly built one tells
    // whether the colours need to move.
    ColorScheme m_scheme;
    // The colours on screen when the current fade began. Fixed during the fade, since each step
    // blends from here and not from the step before.
    ThemeColors m_from;
    ThemeColors m_target;
    // What the colour getters return. It equals m_target except while a fade is under way.
    ThemeColors m_current;
    // Runs a fraction from 0 to 1 rather than a colour, so one animation moves all roles in step.
    // After 50 of its 200 ms the fraction is 0.25 and each colour is a quarter of the way.
    QVariantAnimation m_animation;
    QString m_fontFamily;
    // False only until the first applyScheme(). It keeps the first scheme from being compared with
    // an empty m_scheme or taken for a repeat.
    bool m_hasScheme = false;
};

} // namespace parcelo
