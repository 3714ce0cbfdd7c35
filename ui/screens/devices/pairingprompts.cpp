#include "ui/screens/devices/pairingprompts.h"

#include "core/log/logger.h"
#include "transfer/pairing/pairingservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/devices/pairingrequest.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/navigation/routehandle.h"

#include <QPointer>

namespace parcelo {

QCoro::Task<> showPairingRequestPage(UiContext &ui, FavoriteDevice candidate)
{
    QPointer<UiContext> context(&ui);
    auto *request = new PairingRequest(ui, std::move(candidate), &ui);
    QPointer<PairingRequest> guard(request);

    RouteRequest route;
    route.module = QStringLiteral("Parcelo.Screens");
    route.type = QStringLiteral("PairingRequestPage");
    route.properties = {{QStringLiteral("request"), QVariant::fromValue<QObject *>(request)}};
    // Escape and back leave the page, which declines; the route stays on a reset to home,
    // so that nothing but the user answers the request.
    route.keptOnPopToHome = true;
    QPointer<RouteHandle> handle = ui.navigator().show(std::move(route));
    if (!handle) {
        Logger(QStringLiteral("Shell"))
            .warning(QStringLiteral("Pairing request page could not be shown"));
        request->pageClosed();
        request->deleteLater();
        co_return;
    }
    request->setRoute(handle);
    co_await handle->closing();
    if (guard) {
        guard->pageClosed();
        guard->deleteLater();
    }
}

} // namespace parcelo
