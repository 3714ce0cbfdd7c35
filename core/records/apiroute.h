#pragma once

#include "core/records/enumnames.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

namespace parcelo {

struct Device;

// The peer routes that clients call.
enum class ApiRoute { info = 0, hello = 1, pair = 2, upload = 3, cancel = 4, show = 5 };

template <> struct EnumNames<ApiRoute>
{
    static constexpr const char *typeName = "ApiRoute";
    static constexpr std::array<const char *, 6> names {
        "info", "hello", "pair", "upload", "cancel", "show"};
};

inline constexpr const char *kApiBasePath = "/velkor/remote/";
// Not a client route value of its own: the send service posts to this path directly.
inline constexpr const char *kPreUploadPath = "/velkor/remote/pre-upload";

// "/velkor/remote/<name>".
QString apiRoutePath(ApiRoute route);

// "https://<ip>:<port><path>".
QUrl urlForPath(const QString &path, const QString &ip, int port);
QUrl url(ApiRoute route, const QString &ip, int port);

using UrlQuery = QList<std::pair<QString, QString>>;

// The route at the device's address; with a query, "?" and key=value pairs joined by
// "&" in the given order (an empty query still ends the URL with "?"). Keys and values
// are percent-encoded: they are hex ids in practice, but a session id comes from the
// peer and must not be able to add parameters of its own.
QUrl targetUrl(
    ApiRoute route, const Device &device, const std::optional<UrlQuery> &query = std::nullopt);

} // namespace parcelo
