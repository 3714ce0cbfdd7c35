/*
 * Passes each QML call on to a free function of welcomerules and hands the result back unchanged.
 * The object stores nothing, not even the context its constructor receives, so the methods can be
 * called in any order and a change to a size or a page rule belongs in welcomerules.
 */
#include "ui/screens/welcome/welcomecontroller.h"

#include "ui/context/uicontext.h"
#include "ui/screens/welcome/welcomerules.h"

namespace parcelo {

WelcomeController::WelcomeController(UiContext &)
{
}

WelcomeController *WelcomeController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<WelcomeController>(qml);
}

double WelcomeController::cardWidth(double contentWidth) const
{
    // A window width of 0 is enough here, as it affects only viewportFraction, which is dropped; a
    // content width of 500 gives 440.
    return welcomeCarouselGeometry(contentWidth, 0).cardWidth;
}

double WelcomeController::cardTextWidth(double cardWidth) const
{
    return welcomeCardTextWidth(cardWidth);
}

double WelcomeController::cardHeight(double titleHeight, double textHeight) const
{
    return welcomeCardHeight(titleHeight, textHeight);
}

double WelcomeController::bottomBarHeight(double labelLineHeight) const
{
    return welcomeBottomBarHeight(labelLineHeight);
}

int WelcomeController::moveTarget(int current, int target, bool animating) const
{
    return welcomeMoveTarget(current, target, animating);
}

int WelcomeController::wheelTarget(int current, double deltaX, double deltaY) const
{
    return welcomeWheelTarget(current, deltaX, deltaY);
}

QString WelcomeController::buttonKey(int page) const
{
    return welcomeButtonKey(page);
}

} // namespace parcelo
