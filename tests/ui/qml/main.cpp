#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "ui/context/uicontext.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Parcelo_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Parcelo_ScreensPlugin)

// Each test file gets an engine with a UI context of its own; the locale service (English
// only) is shared.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_locales = std::make_unique<parcelo::LocaleSettings>(
            [] { return QList<parcelo::PlatformLocale>(); });
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        parcelo::UiServices services;
        services.locales = m_locales.get();
        new parcelo::UiContext(std::move(services), engine);
    }

private:
    std::unique_ptr<parcelo::LocaleSettings> m_locales;
};

QUICK_TEST_MAIN_WITH_SETUP(parcelo_ui, Setup)

#include "main.moc"
