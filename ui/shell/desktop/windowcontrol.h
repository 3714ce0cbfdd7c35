#pragma once

#include "ui/context/windowbrightness.h"
#include "ui/shell/desktop/windowgeometry.h"

#include <QObject>

namespace parcelo {

// What the desktop integration does with the one window: the window-management and
// display-list facilities. Every call may throw (the window is gone, the system refused);
// callers guard each call on its own. The events come as signals.
class WindowControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~WindowControl() override = default;

    // activate: raised and given the focus, not shown as an inactive window.
    virtual void show(bool activate) = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    // Out of the minimised state.
    virtual void restore() = 0;
    virtual void minimize() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isFocused() const = 0;
    // Whether the window stays out of the taskbar.
    virtual void setSkipTaskbar(bool skip) = 0;
    // On: the close button only reports closeRequested; off: it closes the window.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool preventsClose() const = 0;
    // Gone for good: the native window is destroyed.
    virtual void destroy() = 0;

    // Top-left corner of the window and its size, logical pixels.
    virtual QPointF position() const = 0;
    virtual QSizeF size() const = 0;
    virtual void setPosition(QPointF position) = 0;
    virtual void setSize(QSizeF size) = 0;
    virtual void setMinimumSize(QSizeF size) = 0;
    // Middle of the visible area of the display under the pointer, else of the primary one.
    virtual void center() = 0;
    // The light or dark native frame.
    virtual void setBrightness(WindowBrightness brightness) = 0;

    // All displays in the system's order, and the primary one.
    virtual QList<DisplayInfo> displays() const = 0;
    virtual DisplayInfo primaryDisplay() const = 0;

Q_SIGNALS:
    void closeRequested();
    void moved();
    void resized();
    void focused();
};

} // namespace parcelo
