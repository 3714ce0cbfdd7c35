#include "ui/shell/navigation/keyboardactions.h"

#include "ui/shell/navigation/navigator.h"
#include "ui/shell/navigation/routehandle.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace parcelo {

namespace {

// Qt Quick's own classes have no public headers: they are told apart by their class.
bool isPushButton(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") && !item->property("checkable").toBool();
}

// Items that take Return for themselves: a multi-line text, an open drop-down list (a
// closed one leaves Return to its page or dialog, as on the desktop).
bool takesReturn(const QQuickItem *item)
{
    if (item->inherits("QQuickComboBox"))
        return item->property("down").toBool();
    return item->inherits("QQuickTextEdit");
}

// The default button a page declares (its `defaultButton` property), nearest first.
QQuickItem *pageDefaultButton(const QQuickItem *focus)
{
    for (const QQuickItem *item = focus; item; item = item->parentItem()) {
        if (auto *button
            = qobject_cast<QQuickItem *>(item->property("defaultButton").value<QObject *>()))
            return button;
    }
    return nullptr;
}

// The popup (dialog, sheet, page, menu, drop-down list) an item lies in, or null.
const QQuickItem *enclosingPopup(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return item;
    }
    return nullptr;
}

} // namespace

KeyboardActions::KeyboardActions(Navigator &navigator, QQuickWindow *window)
    : QObject(window)
    , m_navigator(navigator)
    , m_window(window)
{
    window->installEventFilter(this);
}

void KeyboardActions::pressButton(QQuickItem *button)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
}

bool KeyboardActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        m_navigator.setKeyboardNavigation(false);
        return false;
    case QEvent::KeyPress:
        m_navigator.setKeyboardNavigation(true);
        break;
    default:
        return false;
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QQuickItem *focus = m_window->activeFocusItem();
    if (key->isAutoRepeat())
        // A held key presses once.
        return focus && (isPushButton(focus) || pageDefaultButton(focus) || m_navigator.topRoute());
    return handleReturn(focus);
}

bool KeyboardActions::handleReturn(QQuickItem *focus)
{
    if (focus && takesReturn(focus))
        return false;
    if (focus && isPushButton(focus)) {
        pressButton(focus);
        return true;
    }
    QQuickItem *button = focus ? pageDefaultButton(focus) : nullptr;
    if (!button) {
        RouteHandle *route = m_navigator.topRoute();
        button = route ? qobject_cast<QQuickItem *>(route->defaultButton()) : nullptr;
    }
    if (!button)
        return false;
    // Only where the page or route holds the focus: not in a menu or list opened over it.
    if (focus && enclosingPopup(focus) != enclosingPopup(button))
        return false;
    if (button->isEnabled() && button->isVisible())
        pressButton(button);
    return true;
}

} // namespace parcelo
