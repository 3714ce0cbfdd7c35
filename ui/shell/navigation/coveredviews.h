#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

class QQmlComponent;

namespace parcelo {

// What an open route covers (the view under every route, older routes) cannot be used
// until that route closes, and screen readers must not find it either: each covered view
// is hidden, so that its nodes report not showing, and a picture of it takes its place, so
// that the user still sees it under a dialog's scrim and during a page's transitions. The
// picture is taken while the view still shows (a hidden view draws no layered parts such
// as a switch's handle, and a hidden dialog lays itself out without its title), and anew
// when the window changes size.
class CoveredViews
{
public:
    CoveredViews() = default;
    ~CoveredViews();
    CoveredViews(const CoveredViews &) = delete;
    CoveredViews &operator=(const CoveredViews &) = delete;

    // The window the views are in, and the component that pictures one (its `view`
    // property; `live` while it takes the picture).
    void attach(QQuickWindow *window, QQmlComponent *pictureComponent);
    // Covers exactly these views: views no longer listed are shown again at once.
    void cover(const QList<QQuickItem *> &views);
    bool isCovered(const QQuickItem *view) const;

private:
    struct Cover
    {
        QPointer<QQuickItem> view;
        QPointer<QQuickItem> picture;
        // Frames still to draw before the view hides (its picture is taken meanwhile).
        int framesToHide = 0;
    };

    static void uncover(Cover &cover);
    static void placePicture(const Cover &cover);
    QQuickItem *makePicture(QQuickItem *view) const;
    void retakeAll();
    void onFrameSwapped();

    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_connections;
    QPointer<QQmlComponent> m_picture;
    QList<Cover> m_covers;
};

} // namespace parcelo
