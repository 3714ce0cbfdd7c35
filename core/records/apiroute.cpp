/*
 * Builds the https URLs for calling a peer: the base path plus the route's name, then scheme,
 * address and port around it, and a query only when the caller gives one.
 */
#include "core/records/apiroute.h"

#include "core/records/device.h"

namespace parcelo {

QString apiRoutePath(ApiRoute route)
{
    // A value outside the name table has an empty name and would give the bare base path.
    return QLatin1String(kApiBasePath) + enumName(route);
}

QUrl urlForPath(const QString &path, const QString &ip, int port)
{
    QUrl result;
    result.setScheme(QStringLiteral("https"));
    result.setHost(ip);
    result.setPort(port);
    result.setPath(path);
    return result;
}

QUrl url(ApiRoute route, const QString &ip, int port)
{
    return urlForPath(apiRoutePath(route), ip, port);
}

QUrl targetUrl(ApiRoute route, const Device &device, const std::optional<UrlQuery> &query)
{
    QUrl result = url(route, device.ip, device.port);
    if (query) {
        QStringList pairs;
        // Encoding each part before joining keeps separators unambiguous: the value "a&b=c" goes
        // out as "a%26b%3Dc" and stays one value.
        for (const auto &[key, value] : *query) {
            pairs << QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'='
                    + QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        // A non-null empty text keeps the "?" of an empty query.
        result.setQuery(pairs.isEmpty() ? QStringLiteral("") : pairs.join(u'&'), QUrl::StrictMode);
    }
    return result;
}

} // namespace parcelo
