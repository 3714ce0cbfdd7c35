/*
 * Gives the receiving side's routes a default 404 answer and lets the two session hooks finish at
 * once, so the base class can stand in until a derived one overrides them.
 */
#include "net/server/receiveroutehandler.h"

#include "net/server/requesthelpers.h"

namespace parcelo {

namespace {

QCoro::Task<HttpResponse> notAvailable()
{
    co_return jsonResponse(404, std::nullopt, QStringLiteral("Not available"));
}

} // namespace

QCoro::Task<HttpResponse> ReceiveRouteHandler::handlePair(HttpRequestPtr, ServerRouteInfo)
{
    // Not a coroutine itself: it passes on the task from notAvailable.
    return notAvailable();
}

QCoro::Task<HttpResponse> ReceiveRouteHandler::handlePreUpload(HttpRequestPtr, ServerRouteInfo)
{
    return notAvailable();
}

QCoro::Task<HttpResponse> ReceiveRouteHandler::handleUpload(HttpRequestPtr, ServerRouteInfo)
{
    return notAvailable();
}

QCoro::Task<HttpResponse> ReceiveRouteHandler::handleCancel(HttpRequestPtr, ServerRouteInfo)
{
    return notAvailable();
}

QCoro::Task<HttpResponse> ReceiveRouteHandler::handleNotify(HttpRequestPtr, ServerRouteInfo)
{
    return notAvailable();
}

QCoro::Task<> ReceiveRouteHandler::dismissSession()
{
    // The co_return makes this a coroutine, so an awaiting caller gets a task that completes.
    co_return;
}

QCoro::Task<> ReceiveRouteHandler::prepareToServe()
{
    co_return;
}

} // namespace parcelo
