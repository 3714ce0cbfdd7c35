#pragma once

#include "core/records/hometab.h"
#include "core/settings/settingsservice.h"
#include "net/server/serverservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "ui/screens/home/homerules.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// The home screen's state and actions: the current tab, the after-first-frame start-up,
// the server-error indicator and sheet, the unread count, the floating button of each tab,
// the navigation of both layouts and the window's file drop.
class HomeController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Home)
    QML_SINGLETON
    Q_PROPERTY(int currentTab READ currentTabIndex NOTIFY currentTabChanged)
    Q_PROPERTY(bool startupDone READ isStartupDone NOTIFY serverErrorChanged)
    Q_PROPERTY(bool serverError READ hasServerError NOTIFY serverErrorChanged)
    Q_PROPERTY(int totalUnread READ totalUnread NOTIFY totalUnreadChanged)
    Q_PROPERTY(bool gridView READ gridView NOTIFY gridViewChanged)
    Q_PROPERTY(bool inboxSelecting READ isInboxSelecting NOTIFY floatingButtonChanged)
    Q_PROPERTY(FloatingButton floatingButton READ floatingButton NOTIFY floatingButtonChanged)
    Q_PROPERTY(QString ownDragFormat READ ownDragFormat CONSTANT)

public:
    // The floating button of the current tab (HomeFloatingButton, for QML).
    enum class FloatingButton {
        None = int(HomeFloatingButton::None),
        QuickOptions = int(HomeFloatingButton::QuickOptions),
        ShowList = int(HomeFloatingButton::ShowList),
        ShowGrid = int(HomeFloatingButton::ShowGrid),
        AddDevice = int(HomeFloatingButton::AddDevice),
    };
    Q_ENUM(FloatingButton)

    explicit HomeController(UiContext &ui);
    ~HomeController() override;
    static HomeController *create(QQmlEngine *qml, QJSEngine *);

    // The home page hands itself over once it exists; its first frame starts the second
    // half of start-up. Home counts as shown while that item lives (HomeScreen).
    Q_INVOKABLE void attach(QQuickItem *homePage);
    bool isMounted() const;

    Q_INVOKABLE void selectTab(int index);
    // A destination of the side panel (index 5: the server-error entry) or the drawer.
    Q_INVOKABLE void selectDestination(int index, bool fromDrawer);
    // The window became compact or wide; in the compact layout only the first three tabs
    // are tabs, so Settings or About give way to the Inbox.
    Q_INVOKABLE void setCompactLayout(bool compact);
    Q_INVOKABLE void pressFloatingButton();
    Q_INVOKABLE void showServerErrorSheet();
    Q_INVOKABLE void pushSettingsPage();

    HomeTab currentTab() const { return m_currentTab; }
    int currentTabIndex() const { return int(m_currentTab); }
    bool isStartupDone() const { return m_startupDone; }
    bool hasServerError() const;
    int totalUnread() const { return m_totalUnread; }
    bool gridView() const;
    bool isInboxSelecting() const { return m_inboxSelecting; }
    FloatingButton floatingButton() const;
    QString ownDragFormat() const;

    // The second half of start-up, then startupDone. Runs once per home screen.
    QCoro::Task<> afterFirstFrame();
    // Completes when the server-error sheet has closed and its action has run.
    QCoro::Task<> runServerErrorSheet();

Q_SIGNALS:
    void currentTabChanged();
    void serverErrorChanged();
    void totalUnreadChanged();
    void gridViewChanged();
    void floatingButtonChanged();

private:
    void countUnread();
    void setInboxSelecting(bool selecting);
    void pushPage(HomeTab tab);
    void pushAboutPage(const QString &name);

    UiContext &m_ui;
    HomeTab m_currentTab = kInitialHomeTab;
    bool m_startupDone = false;
    bool m_startupStarted = false;
    bool m_inboxSelecting = false;
    bool m_compact = false;
    int m_totalUnread = 0;
    bool m_gridView = true;
};

} // namespace parcelo
