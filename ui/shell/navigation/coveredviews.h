#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>

namespace parcelo {

// What an open route covers (the view under every route, older routes) cannot be used
// until that route closes, and screen readers must not offer it either: each covered view
// is marked covered for readers (see accessiblestates.h), so that it and everything in it
// reports not showing. Nothing changes on screen: the view keeps drawing, live, under the
// route's scrim.
class CoveredViews
{
public:
    CoveredViews() = default;
    ~CoveredViews();
    CoveredViews(const CoveredViews &) = delete;
    CoveredViews &operator=(const CoveredViews &) = delete;

    // Covers exactly these views: views no longer listed are uncovered.
    void cover(const QList<QQuickItem *> &views);
    bool isCovered(const QQuickItem *view) const;

private:
    QList<QPointer<QQuickItem>> m_views;
};

} // namespace parcelo
