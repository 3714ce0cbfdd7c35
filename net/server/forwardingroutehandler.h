#pragma once

#include "net/server/receiveroutehandler.h"

#include <functional>

namespace parcelo {

// Hands each receiving-side route to the handler that target() names when the request
// arrives; with none, a route answers as a device that does not take part ("Not
// available"). The server takes its handler when it is made, but the handlers need the
// server's context: this is made first and finds them once they exist.
class ForwardingRouteHandler final : public ReceiveRouteHandler
{
public:
    explicit ForwardingRouteHandler(std::function<ReceiveRouteHandler *()> target)
        : m_target(std::move(target))
    {
    }

    QCoro::Task<HttpResponse> handlePair(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handlePreUpload(
        HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleUpload(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleCancel(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleNotify(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<> dismissSession() override;
    QCoro::Task<> prepareToServe() override;

private:
    // The named handler, or this object's own "Not available" answers.
    ReceiveRouteHandler &target();

    std::function<ReceiveRouteHandler *()> m_target;
    ReceiveRouteHandler m_unavailable;
};

} // namespace parcelo
