#include "ui/shell/layout/pagelayoutfacade.h"

#include <QtMath>
#include <algorithm>

namespace parcelo {

namespace {

// Until the shared layout functions land: the same rules, kept private here.
constexpr int kCompactBelowWidth = 700;
constexpr int kMaxContentWidth = 500;

} // namespace

int PageLayoutFacade::compactBelowWidth() const
{
    return kCompactBelowWidth;
}

int PageLayoutFacade::maxContentWidth() const
{
    return kMaxContentWidth;
}

bool PageLayoutFacade::isCompact(qreal windowWidth) const
{
    return windowWidth < kCompactBelowWidth;
}

QVariantMap PageLayoutFacade::insets(qreal width, qreal paddingLeft, qreal paddingRight) const
{
    const qreal available = qIsFinite(width)
        ? std::max<qreal>(0, width - (paddingLeft + paddingRight))
        : kMaxContentWidth;
    const qreal content = std::min<qreal>(available, kMaxContentWidth);
    const qreal margin = std::max<qreal>(0, (available - content) / 2);
    return {{QStringLiteral("contentWidth"), content},
        {QStringLiteral("left"), paddingLeft + margin},
        {QStringLiteral("right"), paddingRight + margin}};
}

} // namespace parcelo
