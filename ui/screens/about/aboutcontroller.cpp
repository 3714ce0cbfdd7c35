/*
 * Answers the About pages' reads from three sources: the version notifier in the UI services,
 * macros fixed at build time, and the component list of licences.cpp. The version alone can change
 * while the program runs, so it alone has a change signal. The licences page gets the components
 * as a list and then asks for one text by position, so both methods must use the same list in the
 * same order.
 */
#include "ui/screens/about/aboutcontroller.h"

#include "core/state/statechangesignal.h"
#include "ui/context/uicontext.h"
#include "ui/screens/about/aboutlinks.h"
#include "ui/screens/about/licences.h"

#include <QDesktopServices>
#include <QUrl>

namespace parcelo {

AboutController::AboutController(UiContext &ui)
    : m_ui(ui)
{
    // The version may still be loading when QML first reads it; without this relay a binding would
    // keep the empty text. With no notifier version() stays empty.
    if (auto *version = ui.services().appVersion) {
        connect(new StateChangeSignal(*version, this), &StateChangeSignal::changed, this,
            &AboutController::versionChanged);
    }
}

AboutController *AboutController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<AboutController>(qml);
}

QString AboutController::version() const
{
    const auto *version = m_ui.services().appVersion;
    return version ? version->state().value_or(QString()) : QString();
}

QString AboutController::websiteUrl() const
{
    return QStringLiteral(PARCELO_WEBSITE_URL);
}

QString AboutController::websiteLabel() const
{
    return QStringLiteral(PARCELO_WEBSITE_LABEL);
}

QString AboutController::termsUrl() const
{
    return QStringLiteral(PARCELO_TERMS_URL);
}

QString AboutController::privacyUrl() const
{
    return QStringLiteral(PARCELO_PRIVACY_URL);
}

QString AboutController::companyName() const
{
    return QStringLiteral(PARCELO_COMPANY_NAME);
}

QVariantList AboutController::components() const
{
    QVariantList list;
    for (const LicensedComponent &component : licensedComponents()) {
        list.append(QVariantMap {{QStringLiteral("name"), component.name},
            {QStringLiteral("role"), component.role},
            {QStringLiteral("licence"), component.licence}});
    }
    return list;
}

QString AboutController::licenceText(int component) const
{
    const QList<LicensedComponent> &components = licensedComponents();
    // The position comes from QML, and QList::at() needs a valid one: with the 12 components
    // listed now, 0 to 11 pass, while -1 and 12 give an empty text.
    if (component < 0 || component >= components.size())
        return {};
    // Qualified because the plain name would find this class's own member, which takes an int.
    return parcelo::licenceText(components.at(component));
}

void AboutController::openUrl(const QString &url) const
{
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace parcelo
