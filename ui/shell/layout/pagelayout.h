#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// The page geometry rules for QML: the compact layout below 700 px, page content at most
// 500 px wide and centred, the shared widths, the page gradient's direction and stops.
class PageLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal compactWidthLimit READ compactWidthLimit CONSTANT)
    Q_PROPERTY(qreal pageMaxContentWidth READ pageMaxContentWidth CONSTANT)
    Q_PROPERTY(qreal dialogTextMaxWidth READ dialogTextMaxWidth CONSTANT)
    Q_PROPERTY(qreal bottomSheetMaxWidth READ bottomSheetMaxWidth CONSTANT)
    Q_PROPERTY(qreal gradientMiddleStop READ gradientMiddleStop CONSTANT)

public:
    using QObject::QObject;

    qreal compactWidthLimit() const;
    qreal pageMaxContentWidth() const;
    qreal dialogTextMaxWidth() const;
    qreal bottomSheetMaxWidth() const;
    qreal gradientMiddleStop() const;

    Q_INVOKABLE bool isCompact(qreal windowWidth) const;
    // A page's content width and the space beside it on each side, {contentWidth, left,
    // right}: a tab of the wide layout (isTab) keeps the safe area on its end side only.
    Q_INVOKABLE QVariantMap insets(qreal availableWidth, bool isTab = false,
        bool rightToLeft = false, qreal safeLeft = 0, qreal safeRight = 0) const;
    // The page gradient's turn in degrees, clockwise on screen.
    Q_INVOKABLE qreal gradientRotation(bool rightToLeft) const;
};

} // namespace parcelo
