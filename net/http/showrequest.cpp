#include "net/http/showrequest.h"

#include "core/records/apiroute.h"
#include "net/http/createpeerhttpclient.h"
#include "net/server/showtoken.h"

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {
const QString kLoopbackAddress = u"127.0.0.1"_s;
} // namespace

QCoro::Task<bool> sendShowRequest(int port, StoredSecurityContext identity)
{
    // A fresh cache holds no pin, so whatever certificate the loopback server shows is accepted.
    auto client = createPeerHttpClient(kShowConnectTimeout, identity,
        std::make_shared<PeerFingerprintCache>(), kDefaultPeerIdleTimeout, true,
        kShowAnswerTimeout);
    PeerHttpRequest request;
    request.method = PeerHttpMethod::Post;
    request.url = url(ApiRoute::show, kLoopbackAddress, port);
    request.query = {{u"token"_s, QString(kShowToken)}};
    const PeerHttpResult result = co_await client->send(std::move(request));
    co_return result.ok();
}

} // namespace parcelo
