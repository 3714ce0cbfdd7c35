#pragma once

#include "net/http/peerfingerprintcache.h"
#include "net/http/peerhttpclientoptions.h"
#include "net/http/peerhttprequest.h"
#include "net/http/peerhttpresult.h"
#include "net/http/phasetimer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <boost/beast/http.hpp>
#include <coroutine>
#include <memory>
#include <optional>

class QSslSocket;

namespace parcelo {

// The body is read from its device in blocks of this size...
inline constexpr qint64 kUploadReadBlockBytes = 256 * 1024;
// ...and the next block is written while less than this waits unencrypted: the TLS socket
// encrypts all it holds in one go into a memory buffer that grows by copying, so it is fed
// little at a time...
inline constexpr qint64 kMaxPendingPlainBytes = 256 * 1024;
// ...as long as less than this waits encrypted for the kernel: enough to keep the
// connection busy between two turns of the loop, small enough that a slow peer costs no
// memory.
inline constexpr qint64 kMaxPendingUploadBytes = 4 * 1024 * 1024;
// An answer that comes before the whole body went out is held this long before it is
// delivered (a cancel of the request meanwhile still wins). A receiver that cancels its
// session refuses the upload in flight on this connection at once and sends its cancel on
// another connection after it has ended the session; held, the refusal does not overtake
// the cancel, and the file is not counted as failed.
inline constexpr std::chrono::milliseconds kEarlyAnswerHold {2000};
// The head of a peer's answer is a few hundred bytes.
inline constexpr std::uint32_t kMaxPeerAnswerHeadBytes = 16 * 1024;

// One upload request on one connection of PeerUploadClient: writes the head, streams the
// body from its device as the socket takes it, reads the answer, and runs the connect, send
// and receive phase timers, the certificate decision, the cancel handle and the answer cap
// the way the other peer clients do. After any failure the connection is not reused.
class PeerUploadExchange : public QObject
{
public:
    // socket: a new unconnected socket, or a kept-alive one (reused) whose certificate had
    // reusedFingerprint; the exchange does not own it. head: the request head with its
    // blank line.
    PeerUploadExchange(QSslSocket *socket, bool reused, const PeerHttpClientOptions &options,
        std::shared_ptr<PeerFingerprintCache> pins, const PeerHttpRequest &request, QString host,
        int port, QByteArray head, QString reusedFingerprint = {});
    ~PeerUploadExchange() override;

    void start();
    bool isDone() const { return m_done; }
    // The fingerprint of the certificate the connection presented (once encrypted).
    const QString &peerFingerprint() const { return m_peerFingerprint; }
    PeerHttpResult result() const;
    // The answer came whole after the whole request went out, and both sides keep the
    // connection open: it may carry the next request.
    bool isReusable() const;
    // A kept-alive connection that the peer had already closed: nothing of an answer
    // arrived, so the request can go again on a new connection.
    bool failedOnStaleConnection() const;

    // Resumes the awaiting coroutine from the event loop once the exchange is done.
    class Finished
    {
    public:
        explicit Finished(PeerUploadExchange *exchange)
            : m_exchange(exchange)
        {
        }
        bool await_ready() const noexcept { return m_exchange->m_done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept
        {
            m_exchange->m_waiter = handle;
        }
        void await_resume() const noexcept { }

    private:
        PeerUploadExchange *m_exchange;
    };
    Finished finished() { return Finished(this); }

private:
    using Parser = boost::beast::http::response_parser<boost::beast::http::string_body>;

    void onEncrypted();
    void onSslErrors(const QList<QSslError> &errors);
    void onBytesWritten(qint64 bytes);
    void onReadyRead();
    void onSocketError();
    void writeMore();
    void markSent();
    void fail(PeerHttpFailure failure, const QString &text);
    void finish();
    bool certificateAllowed(QString *reason);
    void logNegotiated();

    QPointer<QSslSocket> m_socket;
    bool m_reused = false;
    PeerHttpClientOptions m_options;
    std::shared_ptr<PeerFingerprintCache> m_pins;
    QPointer<QIODevice> m_body;
    qint64 m_bodyLength = 0;
    std::optional<QString> m_expectedFingerprint;
    qint64 m_maxAnswerBytes = 0;
    std::function<void(qint64, qint64)> m_onSendProgress;
    std::function<void()> m_onSent;
    std::shared_ptr<CancelToken> m_cancelToken;
    QString m_host;
    int m_port = 0;
    QByteArray m_head;

    PhaseTimer m_connectTimer;
    PhaseTimer m_sendTimer;
    PhaseTimer m_receiveTimer;
    QTimer m_holdTimer;

    QByteArray m_block; // reused for every read of the body
    qint64 m_bodyQueued = 0; // handed to the socket
    qint64 m_plainWritten = 0; // taken by TLS, head included
    bool m_encrypted = false;
    bool m_sent = false;
    bool m_answerStarted = false;
    std::optional<Parser> m_parser;
    QByteArray m_input;

    bool m_done = false;
    std::coroutine_handle<> m_waiter;
    PeerHttpFailure m_failure = PeerHttpFailure::None;
    QString m_failureText;
    QString m_peerFingerprint;
    // Of the connection's certificate, taken once: a connection keeps its certificate.
    QString m_certificateFingerprint;
};

} // namespace parcelo
