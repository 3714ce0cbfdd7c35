/*
 * Builds JSON answers and reads small request bodies for route handlers. readSmallBody collects
 * the stream into text that decodeJsonBody can parse; an oversized body comes back as an empty
 * optional, while bad UTF-8, bad JSON and a broken connection arrive as exceptions.
 */
#include "net/server/requesthelpers.h"

#include "core/json/jsonparse.h"
#include "net/server/serverlimits.h"

#include <QStringDecoder>
#include <stdexcept>

namespace parcelo {

HttpResponse jsonResponse(int status, const std::optional<Json> &body,
    const std::optional<QString> &message, const std::optional<QString> &code)
{
    Json object = Json::object();
    // A message wins over a body: with both given the body is ignored, and a code without a
    // message is dropped.
    if (message) {
        object["message"] = toUtf8String(*message);
        if (code)
            object["code"] = toUtf8String(*code);
    } else if (body) {
        object = *body;
    }
    return HttpResponse::json(status, encodeJson(object));
}

QCoro::Task<std::optional<QString>> readSmallBody(HttpRequestPtr request)
{
    RequestBody &body = *request->body;
    if (body.declaredLength() && *body.declaredLength() > quint64(kMaxSmallBody)) {
        body.cancel();
        co_return std::nullopt;
    }
    QByteArray buffer;
    for (;;) {
        std::optional<QByteArray> chunk;
        try {
            chunk = co_await body.read();
        } catch (const RequestBodyError &error) {
            // The route's own limit may be the same cap: answer as the cap says.
            if (error.kind() == RequestBodyError::Kind::TooLarge)
                co_return std::nullopt;
            throw;
        }
        if (!chunk)
            break;
        buffer += *chunk;
        // A chunked body declares no length, so the running total is checked after each block.
        // Exactly 65536 bytes pass, 65537 do not.
        if (buffer.size() > kMaxSmallBody) {
            body.cancel();
            co_return std::nullopt;
        }
    }
    // Decoding waits for the joined buffer, so a character split between two blocks is no error.
    // Stateless makes a sequence cut off at the end count as one. The conversion to QString does
    // the decoding, so hasError() must come after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(buffer);
    if (decoder.hasError())
        throw std::runtime_error("Request body is not valid UTF-8");
    co_return text;
}

Json decodeJsonBody(const QString &text)
{
    return parseJson(text.toUtf8(), QStringLiteral("request body"));
}

QString remoteIp(const HttpRequest &request)
{
    bool isIpv4 = false;
    // An IPv4-mapped IPv6 address converts too, so such a peer gets the same dotted text as over
    // plain IPv4.
    const quint32 ipv4 = request.remoteAddress.toIPv4Address(&isIpv4);
    if (isIpv4)
        return QHostAddress(ipv4).toString();
    return request.remoteAddress.toString();
}

} // namespace parcelo
