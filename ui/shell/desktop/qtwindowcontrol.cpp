/*
 * Drives a QWindow through the WindowControl interface and turns its Qt notifications into that
 * interface's signals. The window operations go through checked(), which throws once the QPointer
 * has been cleared; the display queries need no window. An event filter, installed in the
 * constructor, lets a close request be held back and reported instead. The brightness is
 * remembered as well as applied, because it can be set before a native window exists.
 */
#include "ui/shell/desktop/qtwindowcontrol.h"

#include "ui/shell/desktop/x11window.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>

namespace parcelo {

QtWindowControl::QtWindowControl(QWindow *window, QObject *parent)
    : WindowControl(parent)
    , m_window(window)
{
    // With a null window the object is still built: window operations then throw from checked(),
    // while displays() and primaryDisplay() go on working.
    if (!window)
        return;
    window->installEventFilter(this);
    connect(window, &QWindow::xChanged, this, &WindowControl::moved);
    connect(window, &QWindow::yChanged, this, &WindowControl::moved);
    connect(window, &QWindow::widthChanged, this, &WindowControl::resized);
    connect(window, &QWindow::heightChanged, this, &WindowControl::resized);
    // activeChanged also fires when the window loses the focus, so isActive() is tested to report
    // just the gain.
    connect(window, &QWindow::activeChanged, this, [this] {
        if (m_window && m_window->isActive())
            Q_EMIT focused();
    });
}

QtWindowControl::~QtWindowControl()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

QWindow &QtWindowControl::checked() const
{
    if (!m_window)
        throw std::runtime_error("the window is gone");
    return *m_window;
}

// Returning true keeps the close event from the window, and ignore() tells the sender that the
// close was refused. With m_preventClose off, the event takes its normal way and the window
// closes.
bool QtWindowControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        // The close button only asks; the close handling decides what happens.
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    return WindowControl::eventFilter(watched, event);
}

void QtWindowControl::show(bool activate)
{
    QWindow &window = checked();
    window.setVisible(true);
    // This has to follow setVisible(), which creates the native window that the theme variant is
    // set on.
    if (m_brightness)
        setX11ThemeVariant(window, *m_brightness == WindowBrightness::dark);
    if (activate) {
        window.raise();
        window.requestActivate();
    }
}

void QtWindowControl::hide()
{
    checked().setVisible(false);
}

void QtWindowControl::focus()
{
    QWindow &window = checked();
    window.raise();
    window.requestActivate();
}

void QtWindowControl::restore()
{
    QWindow &window = checked();
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.showNormal();
}

void QtWindowControl::minimize()
{
    checked().showMinimized();
}

bool QtWindowControl::isVisible() const
{
    return checked().isVisible();
}

bool QtWindowControl::isMinimized() const
{
    return checked().windowStates().testFlag(Qt::WindowMinimized);
}

bool QtWindowControl::isFocused() const
{
    return checked().isActive();
}

void QtWindowControl::setSkipTaskbar(bool skip)
{
    // The result is dropped: the call is here for its throw, so that a window that is gone is
    // reported before the flag changes.
    checked();
    m_skipTaskbar = skip;
}

void QtWindowControl::setPreventClose(bool prevent)
{
    checked();
    m_preventClose = prevent;
}

void QtWindowControl::destroy()
{
    QWindow &window = checked();
    // The filter comes off first, so a close event from here on is no longer turned into
    // closeRequested(). The QWindow object itself outlives destroy(), so checked() still succeeds
    // afterwards.
    window.removeEventFilter(this);
    window.destroy();
}

QPointF QtWindowControl::position() const
{
    return checked().position();
}

QSizeF QtWindowControl::size() const
{
    return checked().size();
}

void QtWindowControl::setPosition(QPointF position)
{
    checked().setPosition(position.toPoint());
}

void QtWindowControl::setSize(QSizeF size)
{
    checked().resize(size.toSize());
}

void QtWindowControl::setMinimumSize(QSizeF size)
{
    checked().setMinimumSize(size.toSize());
}

void QtWindowControl::center()
{
    QWindow &window = checked();
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw std::runtime_error("no display");
    const QRect area = screen->availableGeometry();
    const QSize size = window.size();
    // The area's own origin is added because panels can shift it. An 820 x 680 window in an area
    // of 1920 x 1050 at (0, 30) goes to x = 0 + 1100 / 2 = 550 and y = 30 + 370 / 2 = 215.
    window.setPosition(area.x() + (area.width() - size.width()) / 2,
        area.y() + (area.height() - size.height()) / 2);
}

void QtWindowControl::setBrightness(WindowBrightness brightness)
{
    QWindow &window = checked();
    m_brightness = brightness;
    // Without a native window yet, show() applies it once there is one.
    if (window.handle())
        setX11ThemeVariant(window, brightness == WindowBrightness::dark);
}

QList<DisplayInfo> QtWindowControl::displays() const
{
    QList<DisplayInfo> out;
    for (QScreen *screen : QGuiApplication::screens())
        out.append(DisplayInfo {screen->size(), QSizeF(screen->availableSize())});
    return out;
}

DisplayInfo QtWindowControl::primaryDisplay() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        throw std::runtime_error("no primary display");
    return DisplayInfo {screen->size(), QSizeF(screen->availableSize())};
}

} // namespace parcelo
