#pragma once

#include "core/json/json.h"
#include "net/server/httprequest.h"
#include "net/server/httpresponse.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace parcelo {

// The JSON answer of every route: {"message": m} or {"message": m, "code": c} when a
// message is given, else the body object, else {}; content type "application/json".
HttpResponse jsonResponse(int status, const std::optional<Json> &body = std::nullopt,
    const std::optional<QString> &message = std::nullopt,
    const std::optional<QString> &code = std::nullopt);

// The body as text, or nothing when it is larger than 65536 bytes (declared or
// actual; a declared Content-Length above the cap is refused without reading). Throws
// when the bytes are not valid UTF-8, which the router answers with its generic 500.
QCoro::Task<std::optional<QString>> readSmallBody(HttpRequestPtr request);

// Standard JSON decoding of the whole text; throws JsonDecodeError on anything else.
Json decodeJsonBody(const QString &text);

// The IPv4 address of the TCP peer, dotted, without port.
QString remoteIp(const HttpRequest &request);

} // namespace parcelo
