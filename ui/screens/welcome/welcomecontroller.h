/*
 * Makes the welcome page's layout sizes and page navigation callable from QML through a singleton
 * named Welcome. The methods are const and get all they need as arguments.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class UiContext;

// The welcome page's rules, for QML.
class WelcomeController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Welcome)
    QML_SINGLETON

public:
    explicit WelcomeController(UiContext &ui);
    // The QML engine obtains the singleton through this factory, since the constructor needs a
    // UiContext that QML cannot supply.
    static WelcomeController *create(QQmlEngine *qml, QJSEngine *);

    Q_INVOKABLE double cardWidth(double contentWidth) const;
    Q_INVOKABLE double cardTextWidth(double cardWidth) const;
    Q_INVOKABLE double cardHeight(double titleHeight, double textHeight) const;
    Q_INVOKABLE double bottomBarHeight(double labelLineHeight) const;
    Q_INVOKABLE int moveTarget(int current, int target, bool animating) const;
    Q_INVOKABLE int wheelTarget(int current, double deltaX, double deltaY) const;
    Q_INVOKABLE QString buttonKey(int page) const;
};

} // namespace parcelo
