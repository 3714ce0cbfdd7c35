/*
 * Carries one route from opening to its end: an answer may be stored, leave() announces the start
 * of closing, and finish() makes the result final and wakes the coroutines that wait on closing().
 * Both end steps are guarded by flags, so repeated calls change nothing.
 */
#include "ui/shell/navigation/routehandle.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace parcelo {

RouteHandle::RouteHandle(bool dismissible, bool keptOnPopToHome, QObject *parent)
    : QObject(parent)
    , m_dismissible(dismissible)
    , m_keptOnPopToHome(keptOnPopToHome)
{
}

RouteHandle::~RouteHandle() = default;

void RouteHandle::setDefaultButton(QObject *button)
{
    if (m_defaultButton == button)
        return;
    m_defaultButton = button;
    Q_EMIT defaultButtonChanged();
}

void RouteHandle::answer(const QVariant &value)
{
    if (!m_finished && !m_result)
        m_result = value;
}

void RouteHandle::closed()
{
    finish();
}

void RouteHandle::leave()
{
    if (m_leaving)
        return;
    m_leaving = true;
    Q_EMIT leaving();
}

void RouteHandle::requestClose()
{
    if (!m_finished)
        Q_EMIT closeRequested();
}

void RouteHandle::finish()
{
    if (m_finished)
        return;
    // A view that reports only closed() still gets leaving() emitted before finished().
    leave();
    m_finished = true;
    // Waiting code goes on from the event loop, not from inside the view's closing.
    for (const Waiter &waiter : std::exchange(m_waiters, {})) {
        // The pointer leads into the awaiter of a suspended coroutine, so the answer is stored
        // before the resume is queued.
        waiter.closing->answer = m_result;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h = waiter.handle] { h.resume(); },
            Qt::QueuedConnection);
    }
    Q_EMIT finished();
}

bool RouteHandle::Closing::await_ready()
{
    if (route && route->hasFinished())
        answer = route->result();
    return !route || route->hasFinished();
}

// Reached only when await_ready() returned false, so route is not null here.
void RouteHandle::Closing::await_suspend(std::coroutine_handle<> waiter)
{
    route->m_waiters.push_back({this, waiter});
}

} // namespace parcelo
