#pragma once

#include <chrono>
#include <optional>

namespace parcelo {

// The largest answer body a peer client accepts. Peer answers are small JSON records.
inline constexpr qint64 kMaxPeerAnswerBytes = 1024 * 1024;
// How long an unused kept-alive connection stays open for reuse unless a client says otherwise.
inline constexpr std::chrono::seconds kDefaultPeerIdleTimeout {15};
// Connections a client opens at most to one host.
inline constexpr int kMaxPeerConnectionsPerHost = 6;

// The time-outs of one peer client, per request and phase.
struct PeerHttpClientOptions
{
    // Opening the connection: TCP and TLS.
    std::chrono::milliseconds connectTimeout {2000};
    // Writing the whole request, body included.
    std::chrono::milliseconds sendTimeout {2000};
    // Once the request is written, until the whole answer has arrived; none = no limit.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // An unused kept-alive connection is closed after this long.
    std::chrono::seconds idleTimeout = kDefaultPeerIdleTimeout;
    bool autoDecompress = true;
};

} // namespace parcelo
