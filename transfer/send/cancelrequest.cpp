/*
 * Builds the cancel request as a value and sends nothing; the peer's fingerprint goes into
 * expectedFingerprint, which ties the request to that device's certificate.
 */
#include "transfer/send/cancelrequest.h"

#include "core/records/apiroute.h"

namespace parcelo {

PeerHttpRequest cancelRequest(const Device &peer, const std::optional<QString> &sessionId)
{
    PeerHttpRequest request;
    request.method = PeerHttpMethod::Post;
    request.url = url(ApiRoute::cancel, peer.ip, peer.port);
    if (sessionId)
        request.query.emplace_back(QStringLiteral("sessionId"), *sessionId);
    request.expectedFingerprint = peer.fingerprint;
    return request;
}

} // namespace parcelo
