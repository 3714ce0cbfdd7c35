/*
 * Opens routes from QML components, keeps them in a list from oldest to newest and settles what
 * each change means for the views beneath. Every way of opening ends in create, which ties a
 * RouteHandle to its view; when the handle finishes, forget takes it off the list. Both then bring
 * the covered views up to date and announce routesChanged. A window must be attached first, since
 * it supplies the parent item and the QML context of each view.
 */
#include "ui/shell/navigation/navigator.h"

#include "core/log/logger.h"
#include "ui/context/uicontext.h"
#include "ui/shell/navigation/keyboardactions.h"
#include "ui/shell/navigation/routehandle.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <ranges>

namespace parcelo {

namespace {

const Logger &navigatorLogger()
{
    static const Logger logger(QStringLiteral("Navigator"));
    return logger;
}

// Route frames may refuse to be dismissed themselves (a busy indicator).
bool viewAllowsDismissal(QObject *view)
{
    // A view without this property reads as an invalid value, which counts as consent.
    const QVariant value = QQmlProperty::read(view, QStringLiteral("dismissible"));
    return !value.isValid() || value.toBool();
}

// The item a route's view shows on screen: the popup's own item, which holds its
// background, content, header and footer.
QQuickItem *shownItemOf(QObject *view)
{
    // Climbs from the popup's content to the item that wraps it; the result is null when the view
    // has no contentItem or no popup item lies above it.
    auto *item = QQmlProperty::read(view, QStringLiteral("contentItem")).value<QQuickItem *>();
    while (item && !item->inherits("QQuickPopupItem"))
        item = item->parentItem();
    return item;
}

} // namespace

Navigator::Navigator(UiContext &ui)
    : m_ui(ui)
{
}

Navigator::~Navigator()
{
    // Routes still open go with the window; whoever waits for them is not resumed.
    for (const QPointer<RouteHandle> &route : std::as_const(m_routes)) {
        // Cuts the links to forget and updateCovers, so that a route ending during the teardown
        // cannot call into a navigator that is half destroyed.
        if (route)
            route->disconnect(this);
    }
}

Navigator *Navigator::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<Navigator>(qml);
}

void Navigator::attachWindow(QQuickWindow *window)
{
    // Attaching the same window twice would install a second key filter, and one Return could then
    // be handled twice.
    if (m_window == window)
        return;
    m_window = window;
    if (window) {
        new KeyboardActions(*this, window);
        // Qt clears every QPointer to the window before it emits destroyed, so isMounted is
        // already false for those who hear mountedChanged below.
        connect(window, &QObject::destroyed, this, [this] {
            // The routes go with their window: each answers nothing.
            const QList<QPointer<RouteHandle>> routes = std::exchange(m_routes, {});
            // m_routes was emptied beforehand, so a forget set off by closed() cannot change the
            // list being walked.
            for (const QPointer<RouteHandle> &route : routes) {
                if (route)
                    route->closed();
            }
            m_snackBar.dismiss();
            m_covered.cover({});
            Q_EMIT routesChanged();
            Q_EMIT mountedChanged();
        });
    }
    Q_EMIT mountedChanged();
}

RouteHandle *Navigator::create(
    QQmlComponent *component, const QVariantMap &properties, bool dismissible, bool keptOnPopToHome)
{
    if (!m_window || !component)
        return nullptr;
    if (component->isError()) {
        navigatorLogger().warning(QStringLiteral("Cannot open %1").arg(component->url().toString()),
            component->errorString());
        return nullptr;
    }
    auto *route = new RouteHandle(dismissible, keptOnPopToHome, this);
    // The three entries below are inserted after the caller's properties and replace any of the
    // same name.
    QVariantMap initial = properties;
    initial.insert(QStringLiteral("route"), QVariant::fromValue(route));
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(m_window->contentItem()));
    initial.insert(QStringLiteral("z"), qreal(m_nextZ++));
    QObject *view = component->createWithInitialProperties(initial, qmlContext(m_window));
    if (!view) {
        navigatorLogger().warning(QStringLiteral("Cannot open %1").arg(component->url().toString()),
            component->errorString());
        delete route;
        return nullptr;
    }
    // The view becomes the route's first child: it is deleted with the route, and maybePop,
    // updateCovers and routeViews find it there.
    view->setParent(route);
    // A view that goes away without closing (its window torn down) closes its route.
    connect(view, &QObject::destroyed, route, &RouteHandle::closed);
    connect(route, &RouteHandle::finished, this, [this, route] { forget(route); });
    connect(route, &RouteHandle::leaving, this, &Navigator::updateCovers);
    m_routes.append(route);
    updateCovers();
    Q_EMIT routesChanged();
    return route;
}

void Navigator::forget(RouteHandle *route)
{
    m_routes.removeIf([route](const QPointer<RouteHandle> &r) { return !r || r == route; });
    // The numbers restart only when no route is left. If the route with z 1 closes while one with
    // z 2 stays, the next still gets 3 and lies on top.
    if (m_routes.isEmpty())
        m_nextZ = 1;
    // This runs inside the route's own finished signal, and the callback connected in
    // openComponent still reads the route's result after it, so the route must not be deleted at
    // once.
    route->deleteLater();
    updateCovers();
    Q_EMIT routesChanged();
}

void Navigator::updateCovers()
{
    QList<QQuickItem *> open;
    for (const QPointer<RouteHandle> &route : std::as_const(m_routes)) {
        // For a base view H and routes A, B and C, with C leaving, the list becomes A, B; dropping
        // the newest and putting H in front leaves H, A covered and B usable.
        if (!route || route->isLeaving() || route->children().isEmpty())
            continue;
        if (QQuickItem *item = shownItemOf(route->children().constFirst()))
            open.append(item);
    }
    // Without an open route the base view must be uncovered as well.
    if (open.isEmpty()) {
        m_covered.cover({});
        return;
    }
    // The newest stays usable; a route that is closing is neither covered nor covering.
    open.removeLast();
    if (m_baseView)
        open.prepend(m_baseView);
    m_covered.cover(open);
}

void Navigator::setBaseView(QQuickItem *view)
{
    if (m_baseView == view)
        return;
    m_covered.cover({});
    m_baseView = view;
    // Covers the new base view straight away if a route is already open.
    updateCovers();
    Q_EMIT baseViewChanged();
}

RouteHandle *Navigator::show(RouteRequest request)
{
    return create(m_ui.component(request.module, request.type), request.properties,
        request.dismissible, request.keptOnPopToHome);
}

QCoro::Task<std::optional<QVariant>> Navigator::open(RouteRequest request)
{
    RouteHandle *route = show(std::move(request));
    // A route that could not be opened and one closed without an answer look the same to the
    // caller: both give nullopt.
    if (!route)
        co_return std::nullopt;
    co_return co_await route->closing();
}

RouteHandle *Navigator::pushPage(
    const QString &module, const QString &type, const QString &title, const QVariantMap &properties)
{
    RouteRequest request;
    request.type = QStringLiteral("PageRoute");
    // The request's module stays at its default, where the PageRoute frame lives; the module
    // argument only finds the page placed inside that frame.
    request.properties = {
        {QStringLiteral("title"), title},
        {QStringLiteral("page"), QVariant::fromValue(m_ui.component(module, type))},
        {QStringLiteral("pageProperties"), properties},
    };
    return show(std::move(request));
}

bool Navigator::maybePop()
{
    RouteHandle *top = topRoute();
    // Only the top route is asked. If it refuses, through its own flag or through its view, the
    // older ones stay untouched and the result is false.
    if (!top || !top->isDismissible())
        return false;
    const QList<QObject *> views = top->children();
    if (!views.isEmpty() && !viewAllowsDismissal(views.constFirst()))
        return false;
    top->requestClose();
    return true;
}

void Navigator::popToHome()
{
    // Counting down means that a route which drops its own entry while closing shifts only entries
    // already visited.
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        RouteHandle *route = m_routes.at(i);
        if (route && !route->isKeptOnPopToHome())
            route->requestClose();
    }
}

void Navigator::endAllRoutes()
{
    // Each route leaves the list as it finishes.
    const QList<QPointer<RouteHandle>> routes = m_routes;
    // Walks a copy, and checks each entry again because closing one route may have destroyed
    // another.
    for (qsizetype i = routes.size() - 1; i >= 0; --i) {
        if (routes.at(i))
            routes.at(i)->closed();
    }
}

qreal Navigator::snackBarZ() const
{
    for (QObject *view : routeViews() | std::views::reverse) {
        // Route z values are whole numbers, so a half fits between neighbours: over a covering
        // page with z 1 and under a dialog with z 2, the snackbar gets 1.5. With no covering page,
        // 0.5 puts it below the first route.
        if (QQmlProperty::read(view, QStringLiteral("coversWindow")).toBool())
            return QQmlProperty::read(view, QStringLiteral("z")).toReal() + 0.5;
    }
    return 0.5;
}

RouteHandle *Navigator::topRoute() const
{
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        // A route that is leaving but has not finished still counts here, whereas updateCovers
        // already ignores it.
        if (m_routes.at(i) && !m_routes.at(i)->hasFinished())
            return m_routes.at(i);
    }
    return nullptr;
}

QList<QObject *> Navigator::routeViews() const
{
    QList<QObject *> views;
    for (const QPointer<RouteHandle> &route : m_routes) {
        if (route && !route->children().isEmpty())
            views.append(route->children().constFirst());
    }
    return views;
}

void Navigator::openRoute(QObject *caller, const QString &module, const QString &type,
    const QVariantMap &properties, const QJSValue &onClosed)
{
    openComponent(caller, m_ui.component(module, type), properties, onClosed);
}

void Navigator::openComponent(QObject *caller, QQmlComponent *component,
    const QVariantMap &properties, const QJSValue &onClosed)
{
    // Routes opened this way can be dismissed and do not survive popToHome.
    RouteHandle *route = create(component, properties, true, false);
    if (!route || !onClosed.isCallable())
        return;
    QPointer<QObject> guard(caller);
    connect(route, &RouteHandle::finished, this, [this, guard, route, onClosed]() {
        // The screen that asked may be gone; then nobody is told.
        if (!guard || !m_ui.engine())
            return;
        // The captured value is const inside the lambda and call() is not, hence the copy.
        QJSValue callback = onClosed;
        const std::optional<QVariant> &result = route->result();
        // The first argument separates an answer from none: closing with the value false calls
        // back with (true, false), closing without a value with (false, undefined).
        callback.call({QJSValue(result.has_value()),
            result ? m_ui.engine()->toScriptValue(*result) : QJSValue()});
    });
}

void Navigator::openPage(
    const QString &module, const QString &type, const QString &title, const QVariantMap &properties)
{
    pushPage(module, type, title, properties);
}

QQmlComponent *Navigator::component(const QString &module, const QString &type)
{
    QQmlComponent *c = m_ui.component(module, type);
    // An object without a parent that an invokable returns would pass to the JavaScript engine,
    // whose garbage collector could delete it; this keeps ownership in C++.
    QJSEngine::setObjectOwnership(c, QJSEngine::CppOwnership);
    return c;
}

void Navigator::showInfoSnackBar(const QString &text, std::optional<SnackBarAction> action)
{
    // Without a window the message is dropped, not kept for later.
    if (isMounted())
        m_snackBar.showInfo(text, std::move(action));
}

void Navigator::showErrorSnackBar(const QString &text)
{
    if (isMounted())
        m_snackBar.showError(text);
}

void Navigator::setKeyboardNavigation(bool on)
{
    if (m_keyboardNavigation == on)
        return;
    m_keyboardNavigation = on;
    Q_EMIT keyboardNavigationChanged();
}

void Navigator::activateFocusedControl()
{
    if (!m_window || !m_window->activeFocusItem())
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The keys go to the window, which delivers them to the focused item. On the way they pass the
    // KeyboardActions filter, so this also turns keyboard navigation on.
    QCoreApplication::sendEvent(m_window, &press);
    QCoreApplication::sendEvent(m_window, &release);
}

Navigator &UiContext::navigator()
{
    return facade<Navigator>();
}

} // namespace parcelo
