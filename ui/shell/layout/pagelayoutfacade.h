#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// The page geometry rules for QML: the compact layout below 700 px, page content at most
// 500 px wide and centred.
class PageLayoutFacade : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageLayout)
    QML_SINGLETON
    Q_PROPERTY(int compactBelowWidth READ compactBelowWidth CONSTANT)
    Q_PROPERTY(int maxContentWidth READ maxContentWidth CONSTANT)

public:
    using QObject::QObject;

    int compactBelowWidth() const;
    int maxContentWidth() const;

    Q_INVOKABLE bool isCompact(qreal windowWidth) const;
    // The page's content width and the space beside it on each side: {contentWidth, left,
    // right}, for a page of the width with that base padding on each side.
    Q_INVOKABLE QVariantMap insets(
        qreal width, qreal paddingLeft = 0, qreal paddingRight = 0) const;
};

} // namespace parcelo
