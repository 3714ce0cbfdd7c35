/*
 * Keeps the set of views hidden from screen readers and applies only the difference when that set
 * changes.
 */
#include "ui/shell/navigation/coveredviews.h"

#include "ui/context/accessiblestates.h"

#include <algorithm>

namespace parcelo {

CoveredViews::~CoveredViews()
{
    cover({});
}

void CoveredViews::cover(const QList<QQuickItem *> &views)
{
    for (const QPointer<QQuickItem> &view : std::as_const(m_views)) {
        // With A and B covered, cover({B, C}) uncovers A alone; B never shows to readers in
        // between.
        if (view && !views.contains(view.data()))
            setCoveredForReaders(view, false);
    }
    m_views.clear();
    for (QQuickItem *view : views) {
        if (!view)
            continue;
        setCoveredForReaders(view, true);
        m_views.append(view);
    }
}

bool CoveredViews::isCovered(const QQuickItem *view) const
{
    return std::any_of(m_views.cbegin(), m_views.cend(),
        [view](const QPointer<QQuickItem> &covered) { return covered.data() == view; });
}

} // namespace parcelo
