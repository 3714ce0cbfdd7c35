/*
 * Keeps one view's covered state for screen readers in step with two properties that can be set in
 * either order. The state is applied only while a view is set and covered is true.
 */
#include "ui/shell/navigation/readercover.h"

#include "ui/context/accessiblestates.h"

namespace parcelo {

ReaderCover::ReaderCover(QObject *parent)
    : QObject(parent)
{
}

ReaderCover::~ReaderCover()
{
    if (m_view && m_covered)
        setCoveredForReaders(m_view, false);
}

void ReaderCover::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    // The old view is released before the pointer moves on, or it would stay hidden from readers.
    if (m_view && m_covered)
        setCoveredForReaders(m_view, false);
    m_view = view;
    if (m_view && m_covered)
        setCoveredForReaders(m_view, true);
    Q_EMIT viewChanged();
}

void ReaderCover::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    if (m_view)
        setCoveredForReaders(m_view, covered);
    Q_EMIT coveredChanged();
}

} // namespace parcelo
