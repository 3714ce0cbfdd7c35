#pragma once

#include "net/http/peercanceltoken.h"

#include <QByteArray>
#include <QIODevice>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace parcelo {

enum class PeerHttpMethod { Get, Post };

// One request to a peer: GET with query parameters, POST with no body, a JSON body or a
// streamed body of known length.
struct PeerHttpRequest
{
    PeerHttpMethod method = PeerHttpMethod::Get;
    QUrl url;
    // Appended to the URL's query in this order.
    std::vector<std::pair<QString, QString>> query;

    std::optional<nlohmann::ordered_json> jsonBody;
    // A JSON body already written as text (when jsonBody is absent): for bodies too large to
    // build as a tree first.
    std::optional<QByteArray> jsonText;
    // A 2xx answer's body is left as its bytes in PeerHttpResult::answerText instead of being
    // decoded, for answers that the caller reads in its own way (a large one, piece by
    // piece). Other answers are decoded as ever.
    bool answerAsText = false;

    // A streamed body, read in chunks as the connection takes it, never whole. The device
    // must stay open until the request ends; its length must be known.
    QPointer<QIODevice> streamBody;
    qint64 streamLength = 0;
    QByteArray streamContentType = QByteArrayLiteral("application/octet-stream");

    // The fingerprint this request's connection must present. Unlike a pin it does not
    // expire, so a request that knows its peer is never served by another certificate.
    std::optional<QString> expectedFingerprint;

    // The largest answer body taken; none: kMaxPeerAnswerBytes. For answers that grow with
    // what the request asked for.
    std::optional<qint64> maxAnswerBytes;

    // Bytes of the body written so far and the total, as the connection takes them.
    std::function<void(qint64 sent, qint64 total)> onSendProgress;

    // Called once the whole request has gone out (or an answer came before it had), while
    // its answer may still be on its way: another request can start meanwhile. Streamed
    // bodies only.
    std::function<void()> onSent;

    std::shared_ptr<CancelToken>
        cancelToken; // the session's token: cancelling it ends this request
};

} // namespace parcelo
