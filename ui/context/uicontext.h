#pragma once

#include "ui/context/uiservices.h"

#include <QHash>
#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <memory>

class QQmlComponent;

namespace parcelo {

class HomeScreen;
class LocaleScope;
class Navigator;

// The UI of one QML engine: the services it was built from and the engine's facades,
// each made once on first use. Start-up makes it as a child of the engine before loading
// the root; every QML singleton's create() finds it through UiContext::of(engine). Lives
// on the event loop; destroyed with the engine.
class UiContext : public QObject
{
    Q_OBJECT

public:
    UiContext(UiServices services, QQmlEngine *engine);
    ~UiContext() override;

    // The context of the engine; a programming error (std::logic_error) when there is none.
    static UiContext &of(QQmlEngine *engine);
    // The context of the engine that created a QML object.
    static UiContext &of(const QObject *qmlObject);

    const UiServices &services() const { return m_services; }
    QQmlEngine *engine() const { return m_engine; }

    // The engine's instance of a facade type: a QObject constructed from (UiContext &),
    // made on first use and owned by this context.
    template <typename F> F &facade()
    {
        QObject *&slot = m_facades[&F::staticMetaObject];
        if (!slot)
            slot = new F(*this);
        return *static_cast<F *>(slot);
    }

    // The component of a QML type by module and name ("Parcelo.Shell", "ConfirmDialog"),
    // compiled once. Reached by type name, so moving a file within its module changes nothing.
    QQmlComponent *component(const QString &module, const QString &typeName);

    // Defined beside Navigator: the context knows the kit's navigator by name only.
    Navigator &navigator();
    // The language scope around the whole UI: the catalogue every text is read from.
    LocaleScope &localeScope();
    // The home screen as the other screens see it: shown or not, its tab, their requests.
    HomeScreen &homeScreen();

private:
    UiServices m_services;
    QPointer<QQmlEngine> m_engine;
    QHash<const QMetaObject *, QObject *> m_facades;
    QHash<QString, QQmlComponent *> m_components;
    std::unique_ptr<LocaleScope> m_localeScope;
    std::unique_ptr<HomeScreen> m_homeScreen;
};

// For the create() of a QML_SINGLETON facade: the engine's instance, kept by the context
// (the engine must not delete it).
template <typename F> F *singletonOf(QQmlEngine *engine)
{
    F *facade = &UiContext::of(engine).facade<F>();
    QJSEngine::setObjectOwnership(facade, QJSEngine::CppOwnership);
    return facade;
}

} // namespace parcelo
