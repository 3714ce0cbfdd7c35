#pragma once

#include "core/records/storedsecuritycontext.h"
#include "net/http/peerfingerprintcache.h"
#include "net/http/peerhttpclient.h"

#include <chrono>
#include <memory>

namespace parcelo {

// Quick client: info, hello, cancel.
inline constexpr std::chrono::seconds kQuickConnectTimeout {2};
inline constexpr std::chrono::seconds kQuickSendTimeout {2};
inline constexpr std::chrono::seconds kQuickReceiveTimeout {2};
// Long-wait client: pair and pre-upload, which wait for a person on the other side.
// 30 days: in effect no limit.
inline constexpr std::chrono::seconds kWaitConnectTimeout {2'592'000};
inline constexpr std::chrono::seconds kWaitSendTimeout {2'592'000};
// Upload client: streamed file bodies of any size.
inline constexpr std::chrono::seconds kUploadConnectTimeout {10};
inline constexpr std::chrono::seconds kUploadSendTimeout {2'592'000};
inline constexpr std::chrono::seconds kUploadReceiveTimeout {120};
inline constexpr std::chrono::seconds kUploadIdleTimeout {30};

// The three peer clients. All share one fingerprint cache, so a pin set before a request on
// one client binds the others too.
class PeerHttpClients
{
public:
    PeerHttpClients(
        const StoredSecurityContext &identity, std::shared_ptr<PeerFingerprintCache> pins);

    PeerHttpClient &quickClient() { return *m_quick; }
    PeerHttpClient &waitClient() { return *m_wait; }
    PeerHttpClient &uploadClient() { return *m_upload; }
    const std::shared_ptr<PeerFingerprintCache> &pins() const { return m_pins; }

private:
    std::shared_ptr<PeerFingerprintCache> m_pins;
    std::unique_ptr<PeerHttpClient> m_quick;
    std::unique_ptr<PeerHttpClient> m_wait;
    std::unique_ptr<PeerHttpClient> m_upload;
};

} // namespace parcelo
