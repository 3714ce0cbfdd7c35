/*
 * Gathers the theme inputs, builds a scheme from them and fades the visible colours to it. Changes
 * of the settings or the system brightness call readInputs(), which rereads everything and hands
 * it to setInputs(); that drops equal inputs and passes the rest to applyScheme(). The animation's
 * valueChanged handler then writes m_current and emits colorsChanged() at each step. A language
 * change takes its own path and touches only the font family.
 */
#include "ui/shell/theme/theme.h"

#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "i18n/localescope.h"
#include "ui/context/uicontext.h"
#include "ui/shell/theme/systemappearance.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <chrono>

namespace parcelo {

namespace {

// Every colour moves to its new value in this time, linearly.
constexpr std::chrono::milliseconds kThemeAnimation {200};

const QString kIconFontFamily = QStringLiteral("Material Icons");

} // namespace

Theme::Theme(Inputs inputs)
    : m_inputs(inputs)
{
    m_fontFamily = fontFamilyFor(AppLocale::en);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(int(kThemeAnimation.count()));
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_current = interpolate(m_from, m_target, value.toDouble());
        Q_EMIT colorsChanged();
    });
    // Leaves a complete scheme behind, so the getters have colours to return as soon as this
    // constructor ends.
    applyScheme(false);
}

Theme::Theme(UiContext &ui)
    : Theme(Inputs {})
{
    m_ui = &ui;
    m_system = new SystemAppearance(this);
    connect(m_system, &SystemAppearance::brightnessChanged, this, &Theme::readInputs);
    // Only the mode and the accent colour make a new scheme; readInputs ignores the rest.
    if (SettingsService *settings = ui.services().settings)
        connect(new StateChangeSignal(*settings, this), &StateChangeSignal::changed, this,
            &Theme::readInputs);
    connect(&ui.localeScope(), &LocaleScope::catalogChanged, this, [this] {
        const QString family = fontFamilyFor(m_ui->localeScope().locale());
        if (family != m_fontFamily) {
            m_fontFamily = family;
            Q_EMIT fontsChanged();
        }
    });
    m_fontFamily = fontFamilyFor(ui.localeScope().locale());
    // The delegated constructor has already applied default inputs, so inputs that differ from
    // those start an animation here.
    readInputs();
    // The first scheme shows at once: nothing animates into the first frame.
    m_animation.stop();
    m_current = m_target;
}

Theme::~Theme() = default;

Theme *Theme::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<Theme>(qml);
}

Brightness Theme::brightnessFor(ThemeMode mode, Brightness system)
{
    switch (mode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    case ThemeMode::system:
        break;
    }
    return system;
}

void Theme::readInputs()
{
    // Starting from the defaults means that without settings the mode is system with no accent,
    // and without m_system the brightness is light.
    Inputs inputs;
    if (m_ui) {
        if (SettingsService *settings = m_ui->services().settings) {
            inputs.mode = settings->state().themeMode;
            inputs.accent = settings->state().primaryColor;
        }
        inputs.dynamicSeed = m_ui->services().dynamicSeed;
    }
    if (m_system)
        inputs.system = m_system->brightness();
    setInputs(inputs);
}

void Theme::setInputs(Inputs inputs)
{
    if (m_hasScheme && inputs == m_inputs)
        return;
    m_inputs = inputs;
    applyScheme(m_hasScheme);
}

void Theme::applyScheme(bool animate)
{
    const Brightness brightness = brightnessFor(m_inputs.mode, m_inputs.system);
    const ColorScheme scheme
        = buildAppColorScheme(brightness, m_inputs.accent, m_inputs.dynamicSeed);
    const bool brightnessChanged = !m_hasScheme || scheme.brightness != m_scheme.brightness;
    // Going from system mode on a dark desktop to dark mode gives an equal scheme: the colours
    // need no update, but the mode property still needs its notifier.
    if (m_hasScheme && scheme == m_scheme) {
        Q_EMIT this->brightnessChanged(); // the mode may have changed without a new scheme
        return;
    }
    m_scheme = scheme;
    m_target = resolveThemeColors(scheme);
    m_hasScheme = true;
    // start() does nothing on a running animation, so it must be stopped first for the fade to
    // begin again at 0.
    m_animation.stop();
    if (animate) {
        // A fade cut short halfway goes on from the blend on screen, not from the old scheme's
        // colours, so nothing jumps.
        m_from = m_current;
        m_animation.start();
    } else {
        m_current = m_target;
        Q_EMIT colorsChanged();
    }
    if (brightnessChanged)
        Q_EMIT this->brightnessChanged();
}

bool Theme::isAnimating() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

QFont Theme::font(const TextStyle &style) const
{
    QFont font(m_fontFamily);
    // setPixelSize() takes whole pixels, so a size of 14.5 would become 15.
    font.setPixelSize(qRound(style.pixelSize));
    font.setWeight(QFont::Weight(style.weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    // Sentence case everywhere (the toolkit's style would set its buttons in capitals).
    font.setCapitalization(QFont::MixedCase);
    return font;
}

QString Theme::iconFontFamily() const
{
    return kIconFontFamily;
}

QString Theme::fontFamilyFor(AppLocale locale)
{
    QString cjk;
    switch (locale) {
    case AppLocale::ja:
        cjk = QStringLiteral("Noto Sans CJK JP");
        break;
    case AppLocale::ko:
        cjk = QStringLiteral("Noto Sans CJK KR");
        break;
    case AppLocale::zhHans:
        cjk = QStringLiteral("Noto Sans CJK SC");
        break;
    case AppLocale::zhHant:
        cjk = QStringLiteral("Noto Sans CJK TC");
        break;
    default:
        break;
    }
    // Without this check Qt would replace a missing face by its own matching; here the desktop's
    // font is chosen instead.
    if (!cjk.isEmpty() && QFontDatabase::hasFamily(cjk))
        return cjk;
    // Everything else: the desktop's own font; the system's fall-backs cover other scripts.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::font().family()
        : QString();
}

} // namespace parcelo
