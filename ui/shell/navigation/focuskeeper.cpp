#include "ui/shell/navigation/focuskeeper.h"

#include "ui/context/uicontext.h"
#include "ui/shell/navigation/navigator.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace parcelo {

FocusKeeper::FocusKeeper(UiContext &ui)
    : m_ui(ui)
    , m_check([this] { check(); }, this)
{
    Navigator &navigator = ui.navigator();
    connect(&navigator, &Navigator::mountedChanged, this,
        [this, &navigator] { attach(navigator.window()); });
    attach(navigator.window());
}

FocusKeeper *FocusKeeper::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<FocusKeeper>(qml);
}

void FocusKeeper::attach(QQuickWindow *window)
{
    if (m_window == window)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    m_window = window;
    if (!window)
        return;
    m_windowConnections = {
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::watchFocus),
        connect(window, &QWindow::activeChanged, this, [this] { m_check.request(); }),
    };
    watchFocus();
}

void FocusKeeper::watchFocus()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_focusConnections))
        disconnect(connection);
    m_focusConnections.clear();
    // An item keeps the focus when it is hidden (a card replaced by what it shows next,
    // a row the view parks for reuse): then it has gone for the user.
    if (QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr) {
        if (isControl(focus) && !inPopup(focus))
            m_lastControl = focus;
        const auto request = [this] { m_check.request(); };
        m_focusConnections = {
            connect(focus, &QQuickItem::visibleChanged, this, request),
            connect(focus, &QQuickItem::enabledChanged, this, request),
        };
    }
    m_check.request();
}

void FocusKeeper::setPage(QQuickItem *page)
{
    if (m_page == page)
        return;
    m_page = page;
    Q_EMIT pageChanged();
    m_check.request();
}

bool FocusKeeper::isControl(const QQuickItem *item)
{
    return item && item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

bool FocusKeeper::inPopup(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

QQuickItem *FocusKeeper::firstControl(QQuickItem *within) const
{
    if (!within || !within->window() || !within->isVisible() || !within->isEnabled())
        return nullptr;
    if (isControl(within))
        return within;
    // The chain runs through the whole window and wraps around: the first stop after the
    // item is inside it when it holds any control.
    QQuickItem *next = within->nextItemInFocusChain(true);
    return next && within->isAncestorOf(next) && isControl(next) ? next : nullptr;
}

void FocusKeeper::place(QQuickItem *item)
{
    if (!item || !item->window())
        return;
    QQuickWindow *window = item->window();
    QQuickItem *focus = window->activeFocusItem();
    if (!inPopup(focus)) {
        item->forceActiveFocus(Qt::OtherFocusReason);
        return;
    }
    // Focus within each scope up to the window's own content, which gives it back to the
    // remembered chain when the popup over it closes; the popup keeps the active focus.
    for (QQuickItem *p = item; p && p->parentItem() && p->parentItem() != window->contentItem();
         p = p->parentItem()) {
        if (p == item || p->isFocusScope())
            p->setFocus(true, Qt::OtherFocusReason);
    }
}

void FocusKeeper::leaveToRegion(QQuickItem *region)
{
    m_selfPlacing.removeAll(nullptr);
    if (region && !m_selfPlacing.contains(region))
        m_selfPlacing.append(region);
}

void FocusKeeper::tabOrder(const QVariantList &siblings)
{
    QQuickItem *previous = nullptr;
    for (const QVariant &value : siblings) {
        auto *item = qobject_cast<QQuickItem *>(value.value<QObject *>());
        if (!item || (previous && item->parentItem() != previous->parentItem()))
            continue;
        if (previous && item != previous)
            item->stackAfter(previous);
        previous = item;
    }
}

void FocusKeeper::check()
{
    if (!m_window || !m_window->isActive() || !m_page)
        return;
    QQuickItem *focus = m_window->activeFocusItem();
    if (isControl(focus) || inPopup(focus) || m_ui.navigator().topRoute())
        return;
    // What holds the focus is a view or scope, a hidden or disabled item, or nothing: no
    // key acts there.
    if (focus && focus != m_window->contentItem() && !focus->isFocusScope() && focus->isVisible()
        && focus->isEnabled())
        return;
    for (const QPointer<QQuickItem> &region : std::as_const(m_selfPlacing)) {
        if (focus && region && (region == focus || region->isAncestorOf(focus)))
            return;
    }
    if (isControl(m_lastControl) && m_lastControl->window() == m_window.data())
        m_lastControl->forceActiveFocus(Qt::OtherFocusReason);
    else if (QQuickItem *first = firstControl(m_page))
        first->forceActiveFocus(Qt::OtherFocusReason);
}

} // namespace parcelo
