#pragma once

#include "core/records/hometab.h"
#include "ui/context/hometabnotifier.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace parcelo {

// The home screen as the other screens reach it, so that none of them needs the home
// feature itself: whether its page is shown, its current tab, and the two requests other
// screens make of it. The home controller answers the requests; while no home page is shown
// they change nothing.
class HomeScreen : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The home page hands itself over once it exists; home counts as shown while that item
    // lives.
    void setPage(QQuickItem *page) { m_page = page; }
    bool isMounted() const { return m_page != nullptr; }

    // The current tab (initially send); e.g. the Inbox marks its entries only while shown.
    HomeTabNotifier &tab() { return m_tab; }

    // Show a tab, as if the user had chosen it.
    void requestTab(HomeTab tab) { Q_EMIT tabRequested(tab); }
    // The Inbox entered or left its selection mode, which replaces the home screen's bars.
    void setInboxSelecting(bool selecting) { Q_EMIT inboxSelectingChanged(selecting); }

Q_SIGNALS:
    void tabRequested(HomeTab tab);
    void inboxSelectingChanged(bool selecting);

private:
    QPointer<QQuickItem> m_page;
    HomeTabNotifier m_tab;
};

} // namespace parcelo
