#pragma once

#include "core/records/trayentry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

class QMenu;

namespace parcelo {

// The menu item's key of an entry ("open", "close").
QString trayEntryKey(TrayEntry entry);

// The tray icon (a StatusNotifierItem where the desktop has a host for it, else the X11
// tray) with its menu "Show Parcelo" / "Quit" and the tooltip "Parcelo". initTray makes
// it anew, so after a language change there is still exactly one icon.
class TrayHelper : public QObject
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<QCoro::Task<bool>()> checkWindowOnTop;
        std::function<QCoro::Task<>()> showAppWindow;
        std::function<QCoro::Task<>()> hideAppWindow;
        std::function<QCoro::Task<>()> exitApp;
    };
    struct Labels
    {
        QString open;
        QString close;
    };

    explicit TrayHelper(Actions actions, QObject *parent = nullptr);
    ~TrayHelper() override;

    // Removes the current icon and makes it again with these labels. Never throws: a
    // failure is logged ("Failed to init tray") and the program goes on without an icon.
    void initTray(const Labels &labels);
    void removeIcon();
    // An icon exists and the desktop has a tray to show it in.
    bool isShown() const;
    QSystemTrayIcon *icon() const { return m_icon; }

    // The reactions, also reachable from tests.
    QCoro::Task<> onTrayIconMouseDown();
    QCoro::Task<> onTrayMenuItemClick(QString key);

    // The icon image; "path" overrides where it is read from (tests).
    static QString iconDirectory();
    static void setIconDirectoryForTests(const QString &path);

private:
    Actions m_actions;
    QPointer<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
};

} // namespace parcelo
