#pragma once

#include "net/server/httprequest.h"
#include "net/server/httpresponse.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>
#include <vector>

namespace parcelo {

using RouteHandler = std::function<QCoro::Task<HttpResponse>(HttpRequestPtr)>;

struct Route
{
    QByteArray method;
    QByteArray path;
    RouteHandler handler;
    // Bytes of body the route reads at most; absent = no limit (uploads stream to disk).
    std::optional<qint64> maxBodyBytes;
};

// Maps a method and an exact path to a handler. A GET route answers HEAD too (the
// connection leaves the body out). Unknown paths and methods get a plain-text 404.
class Router
{
public:
    void addRoute(Route route);

    const Route *find(const QByteArray &method, const QByteArray &path) const;
    const std::vector<Route> &routes() const { return m_routes; }

    // Runs the matching handler. Never throws: a body that exceeds the route's limit
    // answers 413, any other escaping error the generic 500.
    QCoro::Task<HttpResponse> dispatch(HttpRequestPtr request) const;

private:
    std::vector<Route> m_routes;
};

HttpResponse routeNotFoundResponse();

} // namespace parcelo
