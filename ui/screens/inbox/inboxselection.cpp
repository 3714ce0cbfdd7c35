/*
 * Keeps the selected ids twice over: m_ids holds their order and m_set answers membership, so
 * whatever changes one must change the other. Wholesale changes go through replace() and are
 * followed by changed({}), while add() and toggle() name the single id they touched, unless
 * toggle() took out the last one. The mode is turned on by enter() alone; add() and selectAll()
 * leave it as it is.
 */
#include "ui/screens/inbox/inboxselection.h"

namespace parcelo {

InboxSelection::InboxSelection(QObject *parent)
    : QObject(parent)
{
}

void InboxSelection::setSelecting(bool on)
{
    if (m_selecting == on)
        return;
    m_selecting = on;
    Q_EMIT selectingChanged(on);
}

void InboxSelection::replace(const QStringList &ids)
{
    m_ids = ids;
    m_set = QSet<QString>(ids.begin(), ids.end());
}

void InboxSelection::enter(const QString &id)
{
    setSelecting(true);
    replace(id.isEmpty() ? QStringList() : QStringList {id});
    Q_EMIT changed({});
}

void InboxSelection::exit()
{
    if (!m_selecting && m_ids.isEmpty())
        return;
    setSelecting(false);
    replace({});
    Q_EMIT changed({});
}

void InboxSelection::toggle(const QString &id)
{
    if (!m_set.contains(id)) {
        add(id);
        return;
    }
    m_ids.removeOne(id);
    m_set.remove(id);
    if (m_ids.isEmpty()) {
        // m_ids is already empty here, but exit() still runs through as long as the mode is on.
        exit();
        return;
    }
    Q_EMIT changed({id});
}

void InboxSelection::add(const QString &id)
{
    if (m_set.contains(id))
        return;
    m_ids.append(id);
    m_set.insert(id);
    Q_EMIT changed({id});
}

void InboxSelection::selectAll(const QStringList &visibleIds)
{
    replace(visibleIds);
    Q_EMIT changed({});
}

void InboxSelection::invert(const QStringList &visibleIds)
{
    QStringList next;
    for (const QString &id : visibleIds) {
        if (!m_set.contains(id))
            next.append(id);
    }
    if (next.isEmpty()) {
        replace({});
        exit();
        return;
    }
    replace(next);
    Q_EMIT changed({});
}

} // namespace parcelo
