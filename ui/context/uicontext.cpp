#include "ui/context/uicontext.h"

#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "ui/context/accessiblestates.h"
#include "ui/context/homescreen.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <stdexcept>

namespace parcelo {

UiContext::UiContext(UiServices services, QQmlEngine *engine)
    : QObject(engine)
    , m_services(std::move(services))
    , m_engine(engine)
{
    if (!m_services.locales)
        throw std::logic_error("UiContext needs the locale service");
    // The screens' modules are compiled into the program, their files under ":/<uri>".
    engine->addImportPath(QStringLiteral(":/"));
    m_localeScope = std::make_unique<LocaleScope>(*m_services.locales);
    m_homeScreen = std::make_unique<HomeScreen>();
    // Before any item exists: each item's accessible object is made once.
    installAccessibleStates();
}

UiContext::~UiContext()
{
    // Facades may use the scope and the home screen while they go.
    qDeleteAll(m_facades);
    m_facades.clear();
}

UiContext &UiContext::of(QQmlEngine *engine)
{
    UiContext *context
        = engine ? engine->findChild<UiContext *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!context)
        throw std::logic_error("no UiContext on this QML engine");
    return *context;
}

UiContext &UiContext::of(const QObject *qmlObject)
{
    return of(qmlEngine(qmlObject));
}

QQmlComponent *UiContext::component(const QString &module, const QString &typeName)
{
    const QString key = module + u'/' + typeName;
    QQmlComponent *&slot = m_components[key];
    if (!slot) {
        // A tiny document that names the type: the engine finds the file in its module.
        slot = new QQmlComponent(m_engine, this);
        slot->setData(QStringLiteral("import %1\n%2 {}\n").arg(module, typeName).toUtf8(),
            QUrl(QStringLiteral("qrc:/parcelo-components/%1.qml").arg(typeName)));
    }
    return slot;
}

LocaleScope &UiContext::localeScope()
{
    return *m_localeScope;
}

HomeScreen &UiContext::homeScreen()
{
    return *m_homeScreen;
}

} // namespace parcelo
