#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace parcelo {

// How a peer request ended.
enum class PeerHttpFailure {
    None, // an answer with a status in 200..299
    Status, // an answer with any other status; status and body are set
    ConnectTimeout, // no connection (TCP and TLS) within the connect time-out
    SendTimeout, // the request was not written within the send time-out
    ReceiveTimeout, // the answer did not arrive within the receive time-out
    Certificate, // the peer's certificate was refused (pin, expected fingerprint, none shown)
    Connection, // refused, reset, unreachable and other transport failures
    Cancelled, // the caller cancelled the request
    AnswerTooLarge, // the answer body passed the client's cap
};

// The outcome of one peer request. A failure without an answer has no status and a null
// body; a non-2xx answer is a failure that still carries its status and decoded body.
struct PeerHttpResult
{
    PeerHttpFailure failure = PeerHttpFailure::None;
    std::optional<int> status;
    // The answer decoded from JSON; an answer that is not JSON is kept as a JSON string of
    // its text; null when the answer had no body or there was no answer.
    nlohmann::ordered_json body;
    // A 2xx answer's bytes when the request asked for them (answerAsText); body is null then.
    QByteArray answerText;
    // The text form of the failure (empty on success).
    QString errorText;
    // Fingerprint of the certificate of the very connection that carried this request
    // (empty when no TLS connection was made).
    QString peerFingerprint;

    bool ok() const { return failure == PeerHttpFailure::None; }
    bool hasAnswer() const { return status.has_value(); }
    // Failures that mean the peer could not be reached at all (callers re-check the device).
    bool isConnectionError() const
    {
        return failure == PeerHttpFailure::Connection || failure == PeerHttpFailure::ConnectTimeout;
    }
};

} // namespace parcelo
