/*
 * Restores the window's geometry at start-up, saves it after changes and carries out the close
 * button's action. Moves and resizes cache the latest values and restart one timer, whose timeout
 * writes them through WindowGeometryStore. A close request stops that timer, hides the window
 * where allowed, saves within a time limit, and then quits or leaves the window hidden or
 * minimised. m_closing ties the two paths together: while it is set, no new save is scheduled and
 * further close requests are ignored.
 */
#include "ui/shell/desktop/windowwatcher.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/persistence/persistenceservice.h"
#include "core/util/errortext.h"
#include "ui/shell/desktop/appexit.h"
#include "ui/shell/desktop/boundedwait.h"
#include "ui/shell/desktop/guardedcall.h"
#include "ui/shell/desktop/windowcontrol.h"

#include <stdexcept>

namespace parcelo {

namespace {

const Logger &watcherLogger()
{
    static const Logger logger(QStringLiteral("WindowWatcher"));
    return logger;
}

} // namespace

WindowGeometryStore::WindowGeometryStore(std::shared_ptr<PersistenceService> persistence)
    : m_persistence(std::move(persistence))
{
}

void WindowGeometryStore::restoreWindow(WindowControl &window) const
{
    window.setMinimumSize(QSizeF(kMinimumWindowWidth, kMinimumWindowHeight));
    const QSizeF fallback = defaultWindowSize(window.primaryDisplay());
    // Without persistence both halves are empty, which leads to the default size, centred.
    const WindowDimensions stored
        = m_persistence ? readWindowDimensions(m_persistence->prefs()) : WindowDimensions {};
    const bool onDisplay = isPositionOnDisplay(stored.position, window.displays());
    // The size is set before the position because center() computes from the current size. A
    // stored size counts just together with a position on a display; a valid position without a
    // size is used with the default size.
    window.setSize(onDisplay && stored.size ? *stored.size : fallback);
    if (!stored.position || !onDisplay)
        window.center();
    else
        window.setPosition(*stored.position);
}

void WindowGeometryStore::saveIfOnDisplay(
    const WindowControl &window, QPointF position, QSizeF size) const
{
    if (m_persistence && isPositionOnDisplay(position, window.displays()))
        saveWindowDimensions(m_persistence->prefs(), position, size);
}

WindowWatcher::WindowWatcher(WindowControl &window, std::shared_ptr<WindowGeometryStore> store,
    Environment environment, QObject *parent)
    : QObject(parent)
    , m_window(&window)
    , m_store(std::move(store))
    , m_environment(std::move(environment))
{
    // Single shot, and start() restarts a running timer: moves at 0, 100 and 200 ms give one save
    // at 500 ms.
    m_persistTimer.setSingleShot(true);
    m_persistTimer.setInterval(kPersistDelay);
    connect(&m_persistTimer, &QTimer::timeout, this, [this] {
        runDetached(persistDimensions(), watcherLogger(),
            QStringLiteral("Failed to persist window dimensions"));
    });
    connect(&window, &WindowControl::moved, this, &WindowWatcher::onMoved);
    connect(&window, &WindowControl::resized, this, &WindowWatcher::onResized);
    connect(&window, &WindowControl::closeRequested, this, [this] {
        runDetached(handleClose(), watcherLogger(), QStringLiteral("Failed to close window"));
    });
}

WindowWatcher::~WindowWatcher() = default;

void WindowWatcher::onMoved()
{
    if (!m_window)
        return;
    // If position() throws, the assignment does not happen and the former value stays for the next
    // save.
    guardedCall(watcherLogger(), QStringLiteral("Failed to read window position"),
        [&] { m_lastPosition = m_window->position(); });
    schedulePersist();
}

void WindowWatcher::onResized()
{
    if (!m_window)
        return;
    guardedCall(watcherLogger(), QStringLiteral("Failed to read window size"),
        [&] { m_lastSize = m_window->size(); });
    schedulePersist();
}

void WindowWatcher::schedulePersist()
{
    if (m_closing)
        return;
    m_persistTimer.start();
}

QCoro::Task<> WindowWatcher::persistDimensions()
{
    if (!m_window)
        throw std::runtime_error("the window is gone");
    // The values cached from the last events take precedence; the window is asked just for a half
    // that has had no event yet. Both are then kept for later saves.
    const QPointF position = m_lastPosition ? *m_lastPosition : m_window->position();
    const QSizeF size = m_lastSize ? *m_lastSize : m_window->size();
    m_lastPosition = position;
    m_lastSize = size;
    if (m_store)
        m_store->saveIfOnDisplay(*m_window, position, size);
    co_return;
}

// Code after a co_await may run when this object or the window has gone, so self is tested and
// m_window is read again there.
QCoro::Task<> WindowWatcher::handleClose()
{
    if (m_closing)
        co_return;
    m_closing = true;
    QPointer<WindowWatcher> self(this);
    m_persistTimer.stop();

    // A missing closeToTray callback means quit, and a missing trayAvailable callback counts as no
    // tray.
    const bool closeToTray = m_environment.closeToTray ? m_environment.closeToTray() : false;
    // With no tray nothing could bring a hidden window back: it is minimised instead
    // (below), so it stays reachable from the taskbar.
    const bool keepReachable
        = closeToTray && !(m_environment.trayAvailable && m_environment.trayAvailable());
    WindowControl *window = m_window;
    // hidden stays false in three cases: the window is gone, it must stay reachable, or hide()
    // failed.
    const bool hidden = window && !keepReachable
        && guardedCall(watcherLogger(), QStringLiteral("Failed to hide window while closing"),
            [&] { window->hide(); });

    // Named, not a temporary of the co_await expression (GCC 12 destroys those twice).
    std::function<QCoro::Task<>()> save = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->persistDimensions();
    };
    // The wait ends after at most 250 ms, so a slow save cannot hold up the close. An unsaved
    // geometry is logged and the close goes on.
    const bool saved = co_await completesWithin(std::move(save), kCloseSaveLimit);
    if (!saved)
        watcherLogger().warning(
            QStringLiteral("Failed to persist window dimensions while closing"));
    if (!self)
        co_return;

    if (!closeToTray) {
        std::exception_ptr failure;
        try {
            if (!m_environment.exit)
                throw std::runtime_error("nothing can quit");
            co_await m_environment.exit->exitApp(/*alreadyHidden=*/hidden);
        } catch (...) {
            failure = std::current_exception();
        }
        // m_closing is cleared just on failure, so the close button works again. After a
        // successful exitApp() it stays set and later close requests are ignored.
        if (failure && self) {
            m_closing = false;
            watcherLogger().warning(QStringLiteral("Failed to close window"), errorText(failure));
        }
        co_return;
    }

    window = m_window;
    // This covers both a hide that failed and one skipped for want of a tray.
    if (!hidden && window) {
        guardedCall(watcherLogger(), QStringLiteral("Failed to minimize window after hide failure"),
            [&] { window->minimize(); });
    }
    // The program lives on after closing to the tray, so the next close request and later geometry
    // saves have to be let through again.
    m_closing = false;
}

} // namespace parcelo
