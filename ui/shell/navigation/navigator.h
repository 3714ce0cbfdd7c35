#pragma once

#include "ui/shell/navigation/coveredviews.h"
#include "ui/shell/navigation/snackbarcontroller.h"

#include <QCoro/QCoroTask>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QJSEngine;

namespace parcelo {

class RouteHandle;
class UiContext;

// One dialog, sheet or page to open: a QML type whose root is one of the route frames
// (AppDialog, AppSheet, PageRoute, FullScreenRoute), and its properties.
struct RouteRequest
{
    QString module = QStringLiteral("Parcelo.Shell");
    QString type;
    QVariantMap properties;
    // Escape, a tap outside and back close it without an answer.
    bool dismissible = true;
    // Stays open when the screens are reset to the home screen (popToHome).
    bool keptOnPopToHome = false;
};

// The window's one navigator: the home screen at the bottom, then the open routes
// (dialogs, bottom sheets, pushed and full-screen pages) from oldest to newest, and the
// snackbar. Services and screens open routes here and await their answer: closing with a
// value answers it, any other close answers nothing. A route opens only while the window
// is there (isMounted); otherwise it answers nothing at once.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY routesChanged)
    Q_PROPERTY(bool mounted READ isMounted NOTIFY mountedChanged)
    Q_PROPERTY(parcelo::SnackBarController *snackBar READ snackBar CONSTANT)
    // Where the snackbar sits among the routes: above the newest page that covers the
    // window, below every dialog and sheet opened after it.
    Q_PROPERTY(qreal snackBarZ READ snackBarZ NOTIFY routesChanged)
    // The user works with the keyboard: from a key press until the next pointer press. The
    // focus ring shows meanwhile.
    Q_PROPERTY(bool keyboardNavigation READ isKeyboardNavigation NOTIFY keyboardNavigationChanged)
    // The view under every route (the home screen): covered while a route is open.
    Q_PROPERTY(QQuickItem *baseView READ baseView WRITE setBaseView NOTIFY baseViewChanged)

public:
    explicit Navigator(UiContext &ui);
    ~Navigator() override;
    static Navigator *create(QQmlEngine *qml, QJSEngine *);

    // The root view hands over its window once it is complete.
    Q_INVOKABLE void attachWindow(QQuickWindow *window);
    QQuickWindow *window() const { return m_window; }
    bool isMounted() const { return m_window != nullptr; }

    // Opens a route and waits for it to close: the answer, or nothing.
    QCoro::Task<std::optional<QVariant>> open(RouteRequest request);
    // Opens a route without waiting; null when it could not be opened.
    RouteHandle *show(RouteRequest request);
    // A page of its own (Settings or About in the compact layout): the type's view under a
    // bar with a back button and the title.
    RouteHandle *pushPage(const QString &module, const QString &type, const QString &title,
        const QVariantMap &properties = {});

    // Closes the newest route if it allows it (Escape): true when one was closed.
    Q_INVOKABLE bool maybePop();
    // Closes every route except those kept on reset, newest first.
    void popToHome();
    // Ends every open route at once, without an answer (the program quits): whoever waits
    // for one goes on from the event loop, sees no answer and ends, instead of waiting
    // forever in a frame that outlives the window with everything it holds.
    void endAllRoutes();
    int depth() const { return int(m_routes.size()); }
    qreal snackBarZ() const;
    RouteHandle *topRoute() const;
    // The open route views, oldest first (for tests and the screenshots).
    QList<QObject *> routeViews() const;

    // QML: opens a route; onClosed(answered, value) runs afterwards only while the caller
    // object still exists (so a screen that went away is not called back).
    Q_INVOKABLE void openRoute(QObject *caller, const QString &module, const QString &type,
        const QVariantMap &properties, const QJSValue &onClosed = QJSValue());
    void openComponent(QObject *caller, QQmlComponent *component, const QVariantMap &properties,
        const QJSValue &onClosed = QJSValue());
    Q_INVOKABLE void openPage(const QString &module, const QString &type, const QString &title,
        const QVariantMap &properties = {});
    // The component of a type, for views that place another module's page (the home tabs).
    Q_INVOKABLE QQmlComponent *component(const QString &module, const QString &type);

    SnackBarController *snackBar() { return &m_snackBar; }
    void showInfoSnackBar(const QString &text, std::optional<SnackBarAction> action = std::nullopt);
    void showErrorSnackBar(const QString &text);

    // The Select key: activates the focused control as Space would.
    Q_INVOKABLE void activateFocusedControl();

    bool isKeyboardNavigation() const { return m_keyboardNavigation; }
    void setKeyboardNavigation(bool on);

    QQuickItem *baseView() const { return m_baseView; }
    void setBaseView(QQuickItem *view);
    // Whether an open route covers the view (the base view, or an older route's view).
    bool isCovered(const QQuickItem *view) const { return m_covered.isCovered(view); }

Q_SIGNALS:
    void routesChanged();
    void mountedChanged();
    void keyboardNavigationChanged();
    void baseViewChanged();

private:
    RouteHandle *create(QQmlComponent *component, const QVariantMap &properties, bool dismissible,
        bool keptOnPopToHome);
    void forget(RouteHandle *route);
    // The newest route that is not closing covers the base view and every older route.
    void updateCovers();

    UiContext &m_ui;
    QPointer<QQuickWindow> m_window;
    QList<QPointer<RouteHandle>> m_routes;
    // Each route is stacked above the ones opened before it.
    int m_nextZ = 1;
    bool m_keyboardNavigation = false;
    SnackBarController m_snackBar;
    QPointer<QQuickItem> m_baseView;
    CoveredViews m_covered;
};

} // namespace parcelo
