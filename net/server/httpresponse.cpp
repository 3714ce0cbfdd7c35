/*
 * Builds text and JSON answers and turns an answer's fields into an HTTP/1.1 status line and
 * header block. The factories only fill the struct, so a caller can still add headers before
 * serializeHead() reads them. reasonPhrase() supplies the wording of the status line.
 */
#include "net/server/httpresponse.h"

namespace parcelo {

HttpResponse HttpResponse::text(int status, const QByteArray &body)
{
    return HttpResponse {status, QByteArrayLiteral("text/plain; charset=utf-8"), body, {}};
}

HttpResponse HttpResponse::json(int status, const QByteArray &body)
{
    return HttpResponse {status, QByteArrayLiteral("application/json"), body, {}};
}

QByteArray HttpResponse::serializeHead(bool closeConnection) const
{
    QByteArray head;
    head.reserve(160);
    // For a code without a phrase the space after the number stays, as in "HTTP/1.1 299 " and the
    // line end, which the status-line grammar requires.
    head += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    // An empty content type leaves the field out instead of sending it without a value.
    if (!contentType.isEmpty())
        head += "content-type: " + contentType + "\r\n";
    // Counts bytes, not characters: a UTF-8 "é" gives 2. The field is written even for an empty
    // body, as 0, so the client knows where the answer ends on a connection that stays open.
    head += "content-length: " + QByteArray::number(body.size()) + "\r\n";
    // Nothing merges duplicates, so a content-length placed in headers would be sent a second
    // time.
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    if (closeConnection)
        head += "connection: close\r\n";
    head += "\r\n";
    return head;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return QByteArrayLiteral("Continue");
    case 200:
        return QByteArrayLiteral("OK");
    case 204:
        return QByteArrayLiteral("No Content");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    case 408:
        return QByteArrayLiteral("Request Timeout");
    case 409:
        return QByteArrayLiteral("Conflict");
    case 412:
        return QByteArrayLiteral("Precondition Failed");
    case 413:
        return QByteArrayLiteral("Payload Too Large");
    case 417:
        return QByteArrayLiteral("Expectation Failed");
    case 423:
        return QByteArrayLiteral("Locked");
    case 428:
        return QByteArrayLiteral("Precondition Required");
    case 429:
        return QByteArrayLiteral("Too Many Requests");
    case 431:
        return QByteArrayLiteral("Request Header Fields Too Large");
    case 500:
        return QByteArrayLiteral("Internal Server Error");
    case 501:
        return QByteArrayLiteral("Not Implemented");
    case 503:
        return QByteArrayLiteral("Service Unavailable");
    case 505:
        return QByteArrayLiteral("HTTP Version Not Supported");
    default:
        return QByteArray();
    }
}

} // namespace parcelo
