#include "ui/shell/navigation/routehandle.h"

namespace parcelo {

RouteHandle::RouteHandle(bool dismissible, bool keptOnPopToHome, QObject *parent)
    : QObject(parent)
    , m_dismissible(dismissible)
    , m_keptOnPopToHome(keptOnPopToHome)
{
}

RouteHandle::~RouteHandle() = default;

void RouteHandle::answer(const QVariant &value)
{
    if (!m_finished && !m_result)
        m_result = value;
}

void RouteHandle::closed()
{
    finish();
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
    m_finished = true;
    Q_EMIT finished();
}

} // namespace parcelo
