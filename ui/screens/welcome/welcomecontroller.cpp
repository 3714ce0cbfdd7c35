#include "ui/screens/welcome/welcomecontroller.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "i18n/applocale.h"
#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "ui/screens/welcome/welcomerules.h"
#include "ui/shell/hosts/shellhost.h"
#include "ui/shell/root/uicontext.h"

#include <QPointer>
#include <exception>

namespace parcelo {

namespace {

const Logger &welcomeLog()
{
    static const Logger logger(QStringLiteral("WelcomePage"));
    return logger;
}

// The language change of the welcome page: stored and switched, then the tray menu in it
// (a tray that cannot be rebuilt keeps its old texts).
QCoro::Task<> changeLanguageAndTray(const UiServices &services, QString tag)
{
    if (services.settings)
        co_await services.settings->setLocale(tag);
    if (services.shell) {
        try {
            co_await services.shell->initTray();
        } catch (const std::exception &e) {
            welcomeLog().warning(
                QStringLiteral("Could not rebuild the tray menu"), QString::fromUtf8(e.what()));
        }
    }
}

} // namespace

WelcomeController::WelcomeController(UiContext &ui)
    : m_ui(ui)
{
    if (LocaleSettings *locales = ui.services().locales) {
        connect(locales, &LocaleSettings::catalogAdded, this, &WelcomeController::languagesChanged);
    }
    if (SettingsService *settings = ui.services().settings) {
        connect(new StateChangeSignal(*settings, this), &StateChangeSignal::changed, this,
            &WelcomeController::selectedTagChanged);
    }
    connect(&ui.localeScope(), &LocaleScope::catalogChanged, this,
        &WelcomeController::selectedTagChanged);
}

WelcomeController *WelcomeController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<WelcomeController>(qml);
}

QVariantList WelcomeController::languages() const
{
    const LocaleSettings *locales = m_ui.services().locales;
    QVariantList list;
    for (AppLocale locale : allAppLocales()) {
        const TextCatalogPtr catalog = locales ? locales->catalog(locale) : nullptr;
        const QString tag = localeTag(locale);
        list.append(QVariantMap {
            {QStringLiteral("tag"), tag},
            {QStringLiteral("code"), languageCodeOf(locale).toUpper()},
            {QStringLiteral("label"), catalog ? catalog->languageName() : tag},
        });
    }
    return list;
}

QString WelcomeController::selectedTag() const
{
    const SettingsService *settings = m_ui.services().settings;
    return settings ? settings->state().locale.value_or(QString()) : QString();
}

QString WelcomeController::currentTag() const
{
    return localeTag(m_ui.localeScope().locale());
}

void WelcomeController::preloadLanguages()
{
    if (LocaleSettings *locales = m_ui.services().locales)
        runDetached(locales->preloadAll(), welcomeLog());
}

void WelcomeController::changeLanguage(const QString &tag)
{
    runDetached(changeLanguageAndTray(m_ui.services(), tag), welcomeLog());
}

double WelcomeController::cardWidth(double contentWidth) const
{
    return welcomeCarouselGeometry(contentWidth, 0).cardWidth;
}

double WelcomeController::cardTextWidth(double cardWidth) const
{
    return welcomeCardTextWidth(cardWidth);
}

double WelcomeController::cardHeight(double titleHeight, double textHeight) const
{
    return welcomeCardHeight(titleHeight, textHeight);
}

double WelcomeController::bottomBarHeight(double labelLineHeight) const
{
    return welcomeBottomBarHeight(labelLineHeight);
}

int WelcomeController::moveTarget(int current, int target, bool animating) const
{
    return welcomeMoveTarget(current, target, animating);
}

int WelcomeController::wheelTarget(int current, double deltaX, double deltaY) const
{
    return welcomeWheelTarget(current, deltaX, deltaY);
}

QString WelcomeController::buttonKey(int page) const
{
    return welcomeButtonKey(page);
}

} // namespace parcelo
