#pragma once

#include "ui/shell/desktop/windowcontrol.h"

#include <QPointer>
#include <QWindow>

namespace parcelo {

// The window-management facility over a QWindow. Calls on a window that is gone throw.
// Leaving the taskbar needs no call of its own on Linux: a hidden window is unmapped and
// no taskbar shows it, so skip-taskbar is only remembered.
class QtWindowControl : public WindowControl
{
    Q_OBJECT

public:
    explicit QtWindowControl(QWindow *window, QObject *parent = nullptr);
    ~QtWindowControl() override;

    QWindow *window() const { return m_window; }

    void show(bool activate) override;
    void hide() override;
    void focus() override;
    void restore() override;
    void minimize() override;
    bool isVisible() const override;
    bool isMinimized() const override;
    bool isFocused() const override;
    void setSkipTaskbar(bool skip) override;
    void setPreventClose(bool prevent) override;
    bool preventsClose() const override { return m_preventClose; }
    void destroy() override;
    QPointF position() const override;
    QSizeF size() const override;
    void setPosition(QPointF position) override;
    void setSize(QSizeF size) override;
    void setMinimumSize(QSizeF size) override;
    void center() override;
    void setBrightness(WindowBrightness brightness) override;
    QList<DisplayInfo> displays() const override;
    DisplayInfo primaryDisplay() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWindow &checked() const;

    QPointer<QWindow> m_window;
    bool m_preventClose = false;
    bool m_skipTaskbar = false;
    std::optional<WindowBrightness> m_brightness;
};

} // namespace parcelo
