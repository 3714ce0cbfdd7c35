/*
 * Holds the catalogue the views read and swaps it only when replaceCatalog() is called, so a
 * published language change does not show here by itself. It also watches application events and
 * passes system locale changes to the service.
 */
#include "i18n/localescope.h"

#include "i18n/localesettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <stdexcept>

namespace parcelo {

LocaleScope::LocaleScope(LocaleSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    m_settings.registerScope(this);
    // The system posts LocaleChange to the application when the preferred languages change.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

TextCatalogPtr LocaleScope::catalog() const
{
    if (!m_catalog)
        m_catalog = m_settings.currentTexts();
    return m_catalog;
}

void LocaleScope::replaceCatalog(TextCatalogPtr catalog)
{
    if (catalog)
        m_catalog = std::move(catalog);
    Q_EMIT catalogChanged();
}

bool LocaleScope::eventFilter(QObject *watched, QEvent *event)
{
    // Only the registered scope reacts, so several scopes do not each start a refresh.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange
        && m_settings.registeredScope() == this && m_settings.followsDevice()) {
        m_settings.handleSystemLocaleChange();
    }
    // The base filter returns false, so the event still reaches the application.
    return QObject::eventFilter(watched, event);
}

TextCatalogPtr textsOf(const LocaleScope *scope)
{
    if (!scope)
        throw std::logic_error("textsOf: no LocaleScope above this view");
    return scope->catalog();
}

} // namespace parcelo
