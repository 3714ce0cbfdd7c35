/*
 * Builds three clients from one identity and one fingerprint cache, varying their time-outs and a
 * flag. The caller's pointer is moved into m_pins, declared first, so the clients are built from
 * the member, not the emptied parameter.
 */
#include "net/http/peerhttpclients.h"

#include "net/http/createpeerhttpclient.h"

namespace parcelo {

PeerHttpClients::PeerHttpClients(
    const StoredSecurityContext &identity, std::shared_ptr<PeerFingerprintCache> pins)
    : m_pins(std::move(pins))
    , m_quick(createPeerHttpClient(kQuickConnectTimeout, identity, m_pins, kDefaultPeerIdleTimeout,
          true, kQuickReceiveTimeout, kQuickSendTimeout))
    , m_wait(createPeerHttpClient(kWaitConnectTimeout, identity, m_pins, kDefaultPeerIdleTimeout,
          true, std::nullopt, kWaitSendTimeout))
    , m_upload(createPeerHttpClient(kUploadConnectTimeout, identity, m_pins, kUploadIdleTimeout,
          false, kUploadReceiveTimeout, kUploadSendTimeout))
{
}

} // namespace parcelo
