#pragma once

#include "net/server/receiveroutehandler.h"

namespace parcelo {

class PairingService;

// The receiving side's routes as the server sees them: pair goes to the pairing service,
// every other route to the receive controller.
class PairingRouteHandler : public ReceiveRouteHandler
{
public:
    PairingRouteHandler(PairingService &pairing, ReceiveRouteHandler &receive);

    QCoro::Task<HttpResponse> handlePair(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handlePreUpload(
        HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleUpload(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleCancel(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<HttpResponse> handleNotify(HttpRequestPtr request, ServerRouteInfo server) override;
    QCoro::Task<> dismissSession() override;
    QCoro::Task<> prepareToServe() override;

private:
    PairingService &m_pairing;
    ReceiveRouteHandler &m_receive;
};

} // namespace parcelo
