/*
 * Gives a request its own cancel token, linked one way: cancelling it leaves the session's token
 * alone. A null session token counts as cancelled.
 */
#include "net/http/peerrequest.h"

#include <QPointer>

namespace parcelo {

std::shared_ptr<PeerCancelToken> followCancelToken(const std::shared_ptr<CancelToken> &sessionToken)
{
    auto token = std::make_shared<PeerCancelToken>();
    if (!sessionToken || sessionToken->isCancelled()) {
        token->cancel();
        return token;
    }
    QObject::connect(
        sessionToken.get(), &CancelToken::cancelled, token.get(), &PeerCancelToken::cancel);
    return token;
}

} // namespace parcelo
