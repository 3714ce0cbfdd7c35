#pragma once

#include "ui/shell/util/coalescedcall.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;
class QQuickWindow;

namespace parcelo {

class UiContext;

// Keeps the keyboard focus on a control that keys act on. When the control that held it
// goes away (hidden, replaced, destroyed) Qt Quick leaves the focus on the view or scope
// around it, where no key does anything and no ring shows: then, with no dialog, sheet,
// page or menu open, the first control of the current page takes it (at start, after the
// onboarding, after a route whose opener is gone has closed), unless the control that had
// it last can take it back (a menu of its own closed and Qt handed the focus to the window).
// Views that know better (the row that took a removed row's place) place the focus
// themselves first.
class FocusKeeper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The page whose first control takes a focus that fell on nothing (the home screen's
    // current tab); null: none.
    Q_PROPERTY(QQuickItem *page READ page WRITE setPage NOTIFY pageChanged)

public:
    explicit FocusKeeper(UiContext &ui);
    static FocusKeeper *create(QQmlEngine *qml, QJSEngine *);

    QQuickItem *page() const { return m_page; }
    void setPage(QQuickItem *page);

    // The first control inside `within` that Tab reaches (shown and enabled), or null.
    Q_INVOKABLE QQuickItem *firstControl(QQuickItem *within) const;
    // Whether the item is a control that takes the focus by Tab, shown and enabled.
    Q_INVOKABLE static bool isControl(const QQuickItem *item);
    // Whether the item lies in a popup (a dialog, sheet, page, menu or drop-down list).
    Q_INVOKABLE static bool inPopup(const QQuickItem *item);
    // Gives the item the focus: at once while nothing covers its screen, else (a dialog,
    // sheet or page holds the focus) as the control that takes it back when they close.
    Q_INVOKABLE void place(QQuickItem *item);
    // The region places the keyboard itself when its control goes away (a list that knows
    // which row took a removed row's place, or keeps the focus on the view while its row is
    // scrolled far away): a focus lost inside it is left to it. For the region's life.
    Q_INVOKABLE void leaveToRegion(QQuickItem *region);
    // Tab takes the children of one item in their order: puts these siblings (with their
    // controls) one after the other in that order, so that Tab follows the picture where
    // items are made out of order (a view's rows after its footer). Null items and items
    // of another parent are left out.
    Q_INVOKABLE static void tabOrder(const QVariantList &siblings);

Q_SIGNALS:
    void pageChanged();

private:
    void attach(QQuickWindow *window);
    void watchFocus();
    void check();

    UiContext &m_ui;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_page;
    QList<QPointer<QQuickItem>> m_selfPlacing;
    // The last control outside popups that had the focus.
    QPointer<QQuickItem> m_lastControl;
    QList<QMetaObject::Connection> m_windowConnections;
    QList<QMetaObject::Connection> m_focusConnections;
    CoalescedCall m_check;
};

} // namespace parcelo
