#pragma once

#include "net/server/requestbody.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <memory>
#include <optional>

namespace parcelo {

// One request as a route handler sees it. Handlers receive it as a shared pointer that
// they may keep across awaits; the body stays readable (or fails) even when the
// connection goes away meanwhile.
class HttpRequest
{
public:
    HttpRequest();

    QByteArray method;
    // The request target as sent ("/velkor/remote/info?deviceId=..."), and its parts.
    QByteArray target;
    QByteArray path;
    QUrlQuery query;
    // Header fields in arrival order; names lower-cased.
    QList<QPair<QByteArray, QByteArray>> headers;
    QHostAddress remoteAddress;
    quint16 remotePort = 0;
    // SHA-1 of the certificate the client presented in the TLS handshake, as 40
    // lower-case hex digits; absent when it presented none.
    std::optional<QString> peerCertificateFingerprint;
    std::unique_ptr<RequestBody> body;

    // Splits target into path and query.
    void setTarget(const QByteArray &requestTarget);

    // The first value of the query parameter (percent-decoded), absent when not given.
    std::optional<QString> queryValue(const QString &key) const;
    bool hasQueryItem(const QString &key) const { return query.hasQueryItem(key); }
    // The first header field of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray &name) const;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

} // namespace parcelo
