#include "ui/shell/navigation/coveredviews.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <algorithm>

namespace parcelo {

namespace {

// A picture is taken in the frame after it is asked for; with a render thread that frame
// may already be under way when it is asked, so the view shows for two frames.
constexpr int kFramesToTakePicture = 2;

} // namespace

CoveredViews::~CoveredViews()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    cover({});
}

void CoveredViews::attach(QQuickWindow *window, QQmlComponent *pictureComponent)
{
    cover({});
    for (const QMetaObject::Connection &connection : std::exchange(m_connections, {}))
        QObject::disconnect(connection);
    m_window = window;
    m_picture = pictureComponent;
    if (!window)
        return;
    // Queued: the window tells from its render thread.
    m_connections.append(QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [this] { onFrameSwapped(); },
        Qt::QueuedConnection));
    m_connections.append(
        QObject::connect(window, &QWindow::widthChanged, window, [this] { retakeAll(); }));
    m_connections.append(
        QObject::connect(window, &QWindow::heightChanged, window, [this] { retakeAll(); }));
}

void CoveredViews::cover(const QList<QQuickItem *> &views)
{
    for (Cover &c : m_covers) {
        if (!c.view || !views.contains(c.view.data()))
            uncover(c);
    }
    m_covers.removeIf([](const Cover &c) { return !c.view; });
    for (QQuickItem *view : views) {
        // A view that is hidden anyway (a route that has not opened yet) stays as it is.
        if (!view || isCovered(view) || !view->isVisible())
            continue;
        Cover c;
        c.view = view;
        c.picture = makePicture(view);
        c.framesToHide = kFramesToTakePicture;
        placePicture(c);
        m_covers.append(c);
    }
    // Nothing to see while the window is not drawn: hidden at once.
    const bool drawn = m_window && m_window->isExposed();
    for (Cover &c : m_covers) {
        if (c.framesToHide > 0 && (!drawn || !c.picture)) {
            c.framesToHide = 0;
            c.view->setVisible(false);
        }
    }
    if (drawn)
        m_window->update();
}

bool CoveredViews::isCovered(const QQuickItem *view) const
{
    return std::any_of(m_covers.cbegin(), m_covers.cend(),
        [view](const Cover &c) { return c.view.data() == view; });
}

void CoveredViews::uncover(Cover &cover)
{
    if (cover.view)
        cover.view->setVisible(true);
    delete cover.picture.data();
    cover.view = nullptr;
}

void CoveredViews::placePicture(const Cover &cover)
{
    if (!cover.picture || !cover.view)
        return;
    cover.picture->setPosition(cover.view->position());
    cover.picture->setSize(cover.view->size());
    cover.picture->setZ(cover.view->z());
    cover.picture->setOpacity(cover.view->opacity());
    cover.picture->setScale(cover.view->scale());
}

QQuickItem *CoveredViews::makePicture(QQuickItem *view) const
{
    if (!m_picture || m_picture->isError() || !view->parentItem())
        return nullptr;
    QQmlContext *context = qmlContext(view);
    if (!context)
        context = m_picture->engine()->rootContext();
    QObject *made = m_picture->createWithInitialProperties(
        {{QStringLiteral("view"), QVariant::fromValue(view)},
            {QStringLiteral("parent"), QVariant::fromValue(view->parentItem())},
            {QStringLiteral("live"), true}},
        context);
    auto *picture = qobject_cast<QQuickItem *>(made);
    if (!picture) {
        delete made;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(picture, QQmlEngine::CppOwnership);
    // In the view's place among its siblings: above what lies under the view, under what
    // lies above it (the snackbar, newer routes and their scrims).
    picture->stackAfter(view);
    // A view that goes away takes its picture with it.
    QObject::connect(view, &QObject::destroyed, picture, &QObject::deleteLater);
    return picture;
}

void CoveredViews::retakeAll()
{
    if (!m_window || !m_window->isExposed())
        return;
    for (Cover &c : m_covers) {
        if (!c.view || !c.picture || c.framesToHide > 0)
            continue;
        // The view shows again (to screen readers too) for the frames that take the new
        // picture.
        QQmlProperty::write(c.picture, QStringLiteral("live"), true);
        c.view->setVisible(true);
        c.framesToHide = kFramesToTakePicture;
    }
    m_window->update();
}

void CoveredViews::onFrameSwapped()
{
    bool waiting = false;
    for (Cover &c : m_covers) {
        if (!c.view || c.framesToHide <= 0)
            continue;
        // The view's place may change until it is hidden (a window that changes size).
        placePicture(c);
        if (--c.framesToHide > 0) {
            waiting = true;
            continue;
        }
        if (c.picture)
            QQmlProperty::write(c.picture, QStringLiteral("live"), false);
        c.view->setVisible(false);
    }
    if (waiting && m_window)
        m_window->update();
}

} // namespace parcelo
