#pragma once

#include "net/server/httprequest.h"
#include "net/server/httpresponse.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace parcelo {

// What the running server tells the routes about itself: the values it was started with.
struct ServerRouteInfo
{
    QString alias;
    QString fingerprint; // this device's certificate fingerprint
    int port = 0;
};

// The routes of the receiving side (pairing and transfers), which live above this layer.
// The route table hands each request here. Every default answers 404 "Not available",
// which is what a peer sees from a device that does not take part.
class ReceiveRouteHandler
{
public:
    virtual ~ReceiveRouteHandler() = default;

    virtual QCoro::Task<HttpResponse> handlePair(HttpRequestPtr request, ServerRouteInfo server);
    virtual QCoro::Task<HttpResponse> handlePreUpload(
        HttpRequestPtr request, ServerRouteInfo server);
    virtual QCoro::Task<HttpResponse> handleUpload(HttpRequestPtr request, ServerRouteInfo server);
    virtual QCoro::Task<HttpResponse> handleCancel(HttpRequestPtr request, ServerRouteInfo server);
    virtual QCoro::Task<HttpResponse> handleNotify(HttpRequestPtr request, ServerRouteInfo server);

    // The server is stopping: end the current receive session, whatever its id.
    virtual QCoro::Task<> dismissSession();
    // The server is about to accept requests (awaited before it listens).
    virtual QCoro::Task<> prepareToServe();
};

} // namespace parcelo
