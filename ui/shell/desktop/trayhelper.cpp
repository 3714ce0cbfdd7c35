/*
 * Builds a system tray icon with a two-entry menu and maps clicks on them to the asynchronous
 * callbacks in Actions. initTray() tears down what exists, then builds the icon, menu and
 * connections before showing the icon; a failure on the way removes the partial result. A plain
 * click toggles the window, while a menu entry is dispatched by its text key. The reactions run
 * detached, with the tray logger passed along.
 */
#include "ui/shell/desktop/trayhelper.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/util/errortext.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <stdexcept>

namespace parcelo {

namespace {

const Logger &trayLogger()
{
    static const Logger logger(QStringLiteral("TrayHelper"));
    return logger;
}

QString &iconDirectoryOverride()
{
    static QString path;
    return path;
}

// The tray icon in the sizes panels ask for; the menubar image is the one every desktop
// gets, the others let a panel pick a sharp one.
QIcon loadTrayIcon()
{
    const QString dir = TrayHelper::iconDirectory();
    const QString main = dir + QStringLiteral("/menubar-36.png");
    // This image is required, whereas the sized files below are added just where they exist.
    if (!QFileInfo::exists(main))
        throw std::runtime_error("the tray icon " + main.toStdString() + " is missing");
    QIcon icon(main);
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        const QString file = dir + QStringLiteral("/tray-%1.png").arg(size);
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    if (icon.isNull())
        throw std::runtime_error("the tray icon could not be read");
    return icon;
}

} // namespace

QString trayEntryKey(TrayEntry entry)
{
    return entry == TrayEntry::open ? QStringLiteral("open") : QStringLiteral("close");
}

TrayHelper::TrayHelper(Actions actions, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(actions))
{
}

TrayHelper::~TrayHelper()
{
    // Done here and not left to the QObject parent: children are deleted after the members, so the
    // icon would outlive the menu it points to.
    removeIcon();
}

QString TrayHelper::iconDirectory()
{
    const QString &override = iconDirectoryOverride();
    return override.isEmpty() ? QStringLiteral(":/assets/img") : override;
}

void TrayHelper::setIconDirectoryForTests(const QString &path)
{
    iconDirectoryOverride() = path;
}

void TrayHelper::removeIcon()
{
    // The icon goes before the menu because it refers to the menu without owning it. Deleting it
    // clears the QPointer, so a second call finds nothing to do.
    if (m_icon) {
        m_icon->hide();
        delete m_icon;
    }
    m_menu.reset();
}

bool TrayHelper::isShown() const
{
    return m_icon && m_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayHelper::initTray(const Labels &labels)
{
    try {
        removeIcon();
        auto *icon = new QSystemTrayIcon(this);
        // Stored before the image is loaded: if loadTrayIcon() throws, removeIcon() in the catch
        // block can find this icon and delete it.
        m_icon = icon;
        icon->setIcon(loadTrayIcon());

        m_menu = std::make_unique<QMenu>();
        const auto addEntry = [this](TrayEntry entry, const QString &label) {
            QAction *action = m_menu->addAction(label);
            // The key is captured by value, since the action can fire long after addEntry has
            // returned.
            const QString key = trayEntryKey(entry);
            connect(action, &QAction::triggered, this,
                [this, key] { runDetached(onTrayMenuItemClick(key), trayLogger()); });
        };
        addEntry(TrayEntry::open, labels.open);
        addEntry(TrayEntry::close, labels.close);
        icon->setContextMenu(m_menu.get());
        icon->setToolTip(QStringLiteral("Parcelo"));

        connect(icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A right click opens the menu by itself, without raising the window.
                if (reason == QSystemTrayIcon::Trigger)
                    runDetached(onTrayIconMouseDown(), trayLogger());
            });
        icon->show();
    } catch (...) {
        trayLogger().warning(
            QStringLiteral("Failed to init tray"), errorText(std::current_exception()));
        removeIcon();
    }
}

QCoro::Task<> TrayHelper::onTrayIconMouseDown()
{
    // Without a checkWindowOnTop callback the window counts as not on top, so a click shows it.
    // The callbacks are tested before use because calling an empty std::function throws.
    const bool onTop = m_actions.checkWindowOnTop ? co_await m_actions.checkWindowOnTop() : false;
    if (onTop) {
        if (m_actions.hideAppWindow)
            co_await m_actions.hideAppWindow();
    } else if (m_actions.showAppWindow) {
        co_await m_actions.showAppWindow();
    }
}

// A key that matches neither entry does nothing. It is taken by value so that it stays valid while
// the coroutine is suspended.
QCoro::Task<> TrayHelper::onTrayMenuItemClick(QString key)
{
    if (key == trayEntryKey(TrayEntry::open)) {
        if (m_actions.showAppWindow)
            co_await m_actions.showAppWindow();
    } else if (key == trayEntryKey(TrayEntry::close)) {
        if (m_actions.exitApp)
            co_await m_actions.exitApp();
    }
}

} // namespace parcelo
