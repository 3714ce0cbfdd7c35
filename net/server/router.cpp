/*
 * Picks the handler for a request and turns what escapes from it into an answer. dispatch looks up
 * the route, puts the route's body limit on the request and then starts runHandler, which awaits
 * the handler. Body errors become 413 or 400, other exceptions a logged 500, and a request without
 * a route gets 404.
 */
#include "net/server/router.h"

#include "core/log/logger.h"
#include "net/server/requesthelpers.h"

namespace parcelo {

namespace {

// Holds its own copy of the handler: the router may be replaced by a restart while a
// handler still waits (a pairing request waits for a person).
QCoro::Task<HttpResponse> runHandler(RouteHandler handler, HttpRequestPtr request)
{
    try {
        // The co_await has to stay inside the try: handing the handler's task back unawaited would
        // let its exceptions pass these catch blocks.
        co_return co_await handler(request);
    } catch (const RequestBodyError &error) {
        if (error.kind() == RequestBodyError::Kind::TooLarge)
            co_return jsonResponse(413, std::nullopt, QStringLiteral("Request body too large"));
        if (error.kind() == RequestBodyError::Kind::Malformed)
            co_return HttpResponse::text(400, QByteArrayLiteral("Bad Request"));
        // The connection is gone or stalled: nobody reads this answer.
        co_return HttpResponse::text(400, QByteArrayLiteral("Bad Request"));
    } catch (const std::exception &error) {
        // The path is the peer's text, so it is escaped for the log. The error's own words go only
        // there; the peer gets a fixed 500.
        Logger(QStringLiteral("Server"))
            .warning(QStringLiteral("Unhandled error in route ")
                    + escapeForLog(QString::fromLatin1(request->path)),
                escapeForLog(QString::fromUtf8(error.what())));
    } catch (...) {
        Logger(QStringLiteral("Server"))
            .warning(QStringLiteral("Unhandled error in route ")
                + escapeForLog(QString::fromLatin1(request->path)));
    }
    co_return HttpResponse::text(500, QByteArrayLiteral("Internal Server Error"));
}

} // namespace

void Router::addRoute(Route route)
{
    m_routes.push_back(std::move(route));
}

const Route *Router::find(const QByteArray &method, const QByteArray &path) const
{
    // HEAD is looked up as GET, so a route added under HEAD itself would never match.
    const QByteArray wanted = method == "HEAD" ? QByteArrayLiteral("GET") : method;
    // The first match wins, so a later duplicate is never reached. The returned pointer aims into
    // m_routes and may dangle after another addRoute.
    for (const Route &route : m_routes) {
        if (route.method == wanted && route.path == path)
            return &route;
    }
    return nullptr;
}

QCoro::Task<HttpResponse> Router::dispatch(HttpRequestPtr request) const
{
    const Route *route = find(request->method, request->path);
    if (!route)
        return []() -> QCoro::Task<HttpResponse> { co_return routeNotFoundResponse(); }();
    // Set before the handler starts, because its first read already checks the limit, and before
    // request is moved from.
    request->body->setLimit(route->maxBodyBytes);
    return runHandler(route->handler, std::move(request));
}

HttpResponse routeNotFoundResponse()
{
    return HttpResponse::text(404, QByteArrayLiteral("Route not found"));
}

} // namespace parcelo
