/*
 * Plain pass-through calls: each one looks up the handler afresh and returns that handler's own
 * task, so nothing here is a coroutine and no choice is kept between calls.
 */
#include "net/server/forwardingroutehandler.h"

namespace parcelo {

ReceiveRouteHandler &ForwardingRouteHandler::target()
{
    // Calling an empty std::function throws, so it is tested first; an empty one and one that
    // returns null both end at m_unavailable.
    ReceiveRouteHandler *handler = m_target ? m_target() : nullptr;
    return handler ? *handler : m_unavailable;
}

QCoro::Task<HttpResponse> ForwardingRouteHandler::handlePair(
    HttpRequestPtr request, ServerRouteInfo server)
{
    // The lookup happens once, at the call: a request already under way stays with its handler
    // even if m_target later names another.
    return target().handlePair(std::move(request), std::move(server));
}

QCoro::Task<HttpResponse> ForwardingRouteHandler::handlePreUpload(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return target().handlePreUpload(std::move(request), std::move(server));
}

QCoro::Task<HttpResponse> ForwardingRouteHandler::handleUpload(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return target().handleUpload(std::move(request), std::move(server));
}

QCoro::Task<HttpResponse> ForwardingRouteHandler::handleCancel(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return target().handleCancel(std::move(request), std::move(server));
}

QCoro::Task<HttpResponse> ForwardingRouteHandler::handleNotify(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return target().handleNotify(std::move(request), std::move(server));
}

QCoro::Task<> ForwardingRouteHandler::dismissSession()
{
    return target().dismissSession();
}

// A handler named only after this call is not told of it: nothing is stored for replay.
QCoro::Task<> ForwardingRouteHandler::prepareToServe()
{
    return target().prepareToServe();
}

} // namespace parcelo
