#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace parcelo {

class Navigator;

// Return as desktop users expect it, for the whole window: on a focused push button
// (not a check box or switch) it presses that button as Space does; elsewhere it presses
// the default button (Next, OK, Submit, Save) of the page that holds the focus (an item
// with a `defaultButton` property) or of the newest dialog, sheet or page (its route's),
// when it is enabled. Keys the focused control handles itself (a multi-line text, an open
// drop-down list) and everything else pass on unchanged.
class KeyboardActions : public QObject
{
    Q_OBJECT

public:
    KeyboardActions(Navigator &navigator, QQuickWindow *window);

    // Sends the key presses of Space to a button: it is pressed and released as by the
    // keyboard, with its own checks (enabled, pressed state, click signal).
    static void pressButton(QQuickItem *button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleReturn(QQuickItem *focus);

    Navigator &m_navigator;
    QPointer<QQuickWindow> m_window;
};

} // namespace parcelo
