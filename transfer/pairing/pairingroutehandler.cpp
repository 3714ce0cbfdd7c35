/*
 * Forwards each call to one of two objects held by reference and returns that object's task as it
 * is. Nothing is awaited, checked or stored here, so a result or failure reaches the server just
 * as the target produced it. Both referenced objects must outlive this handler and the tasks it
 * hands out.
 */
#include "transfer/pairing/pairingroutehandler.h"

#include "transfer/pairing/pairingservice.h"

namespace parcelo {

PairingRouteHandler::PairingRouteHandler(PairingService &pairing, ReceiveRouteHandler &receive)
    : m_pairing(pairing)
    , m_receive(receive)
{
}

QCoro::Task<HttpResponse> PairingRouteHandler::handlePair(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return m_pairing.handlePair(std::move(request), std::move(server));
}

QCoro::Task<HttpResponse> PairingRouteHandler::handlePreUpload(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return m_receive.handlePreUpload(std::move(request), std::move(server));
}

QCoro::Task<HttpResponse> PairingRouteHandler::handleUpload(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return m_receive.handleUpload(std::move(request), std::move(server));
}

QCoro::Task<HttpResponse> PairingRouteHandler::handleCancel(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return m_receive.handleCancel(std::move(request), std::move(server));
}

QCoro::Task<HttpResponse> PairingRouteHandler::handleNotify(
    HttpRequestPtr request, ServerRouteInfo server)
{
    return m_receive.handleNotify(std::move(request), std::move(server));
}

QCoro::Task<> PairingRouteHandler::dismissSession()
{
    return m_receive.dismissSession();
}

// Startup and session dismissal concern the receive side alone; the pairing service has no part in
// either.
QCoro::Task<> PairingRouteHandler::prepareToServe()
{
    return m_receive.prepareToServe();
}

} // namespace parcelo
