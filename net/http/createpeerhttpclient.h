#pragma once

#include "core/records/storedsecuritycontext.h"
#include "net/http/peerfingerprintcache.h"
#include "net/http/peerhttpclient.h"

#include <QSslConfiguration>
#include <chrono>
#include <memory>
#include <optional>

namespace parcelo {

// TLS settings of every peer client: no certificate authority is trusted (each peer
// certificate goes to the fingerprint cache) and this device's identity is presented
// as client certificate.
QSslConfiguration peerTlsConfiguration(const StoredSecurityContext &identity);

// A peer client with the given time-outs. The send time-out defaults to the connect one.
std::unique_ptr<PeerHttpClient> createPeerHttpClient(std::chrono::milliseconds connectTimeout,
    const StoredSecurityContext &identity, std::shared_ptr<PeerFingerprintCache> pinCache,
    std::chrono::seconds idleTimeout = kDefaultPeerIdleTimeout, bool autoDecompress = true,
    std::optional<std::chrono::milliseconds> receiveTimeout = std::nullopt,
    std::optional<std::chrono::milliseconds> sendTimeout = std::nullopt);

} // namespace parcelo
