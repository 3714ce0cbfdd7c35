/*
 * Splits a request target into path and query, and looks up values in the parsed query and the
 * header list.
 */
#include "net/server/httprequest.h"

namespace parcelo {

HttpRequest::HttpRequest()
    : body(std::make_unique<RequestBody>())
{
}

void HttpRequest::setTarget(const QByteArray &requestTarget)
{
    target = requestTarget;
    const qsizetype mark = requestTarget.indexOf('?');
    // Only the first '?' splits: "/a?x=1?y" gives path "/a" and query "x=1?y".
    if (mark < 0) {
        path = requestTarget;
        query = QUrlQuery();
        return;
    }
    path = requestTarget.left(mark);
    query = QUrlQuery(QString::fromUtf8(requestTarget.mid(mark + 1)));
}

std::optional<QString> HttpRequest::queryValue(const QString &key) const
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    // Only the wanted name is lowered here, so a field stored with capitals in headers would never
    // match.
    const QByteArray wanted = name.toLower();
    for (const auto &[fieldName, value] : headers) {
        if (fieldName == wanted)
            return value;
    }
    return QByteArray();
}

} // namespace parcelo
