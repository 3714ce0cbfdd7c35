#pragma once

#include "net/server/httprequest.h"
#include "net/server/httpresponse.h"
#include "net/server/progresswatch.h"
#include "net/server/router.h"
#include "net/server/serverlimits.h"

#include <QByteArray>
#include <QHostAddress>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <boost/beast/http.hpp>
#include <chrono>
#include <memory>
#include <optional>

namespace parcelo {

// One HTTP/1.1 connection of the peer server over an already encrypted stream (a
// QSslSocket, or any QIODevice in tests). Parses requests with Beast's parser fed by
// put(), hands each to the router with its body as a back-pressured stream, and writes
// the answers. Keep-alive and pipelined requests are answered in order, one at a time.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    struct Peer
    {
        QHostAddress address;
        quint16 port = 0;
        std::optional<QString> certificateFingerprint;
    };

    struct Timeouts
    {
        std::chrono::milliseconds header = kHeaderReadTimeout;
        std::chrono::milliseconds keepAliveIdle = kKeepAliveIdleTimeout;
        std::chrono::milliseconds bodyIdle = kBodyIdleTimeout;
        std::chrono::milliseconds linger = kLingerTimeout;
    };

    // Takes ownership of io. The router is shared with the server's current route table.
    HttpConnection(
        QIODevice *io, std::shared_ptr<const Router> router, Peer peer, QObject *parent = nullptr);
    ~HttpConnection() override;

    // Before start(); the server's limits apply otherwise.
    void setTimeouts(const Timeouts &timeouts) { m_timeouts = timeouts; }
    void start();
    // Closes at once: the socket is aborted and a request in flight loses its body.
    void abort();

    // Waiting for a request and holding none: may be closed to make room for others.
    bool isIdle() const;
    std::chrono::steady_clock::time_point lastActivity() const { return m_lastActivity; }
    bool isClosed() const { return m_phase == Phase::Closed; }
    qsizetype bufferedInputBytes() const { return m_input.size() - m_inputOffset; }
    int requestsServed() const { return m_requestsServed; }
    const Peer &peer() const { return m_peer; }
    // What the peer owes this connection now, for the server's progress watch.
    ProgressSample progressSample() const;

Q_SIGNALS:
    // The connection has ended (gracefully or not); the owner may delete it.
    void closed();

private:
    enum class Phase {
        Idle, // waiting for the first byte of a request
        Header, // part of a header has arrived
        Request, // header complete, handler running, body being streamed
        Lingering, // answered with the body unread: discard until closing
        Closing, // last answer written, waiting for it to flush
        Closed,
    };
    using Parser = boost::beast::http::request_parser<boost::beast::http::buffer_body>;

    void pump();
    void pumpAtEndOfPass();
    bool pumpOnce();
    bool readInput(qint64 maxBytes);
    qint64 receive(char *into, qint64 maxBytes);
    bool parseHeader();
    void startRequest();
    bool feedBody();
    bool feedRawBody(RequestBody *body);
    bool feedParsedBody(RequestBody *body);
    bool bodyDone() const;
    void onResponseReady(HttpResponse response);
    void writeResponse();
    void answerProtocolError(int status, const QByteArray &text);
    void beginLinger();
    void closeGracefully();
    void finishClose();
    void armTimer(std::chrono::milliseconds timeout);
    void disarmTimer();
    void onTimerFired();
    void onTimeout();
    void onPeerFinished();
    void sendContinueIfExpected();
    void consumeInput(qsizetype bytes);

    QIODevice *m_io;
    std::shared_ptr<const Router> m_router;
    Peer m_peer;
    Phase m_phase = Phase::Idle;
    std::optional<Parser> m_parser;
    QByteArray m_input;
    qsizetype m_inputOffset = 0;
    // A body with a Content-Length is read by the connection itself, not the parser.
    bool m_rawBody = false;
    qint64 m_rawBodyLeft = 0;
    HttpRequestPtr m_request;
    std::optional<HttpResponse> m_response;
    bool m_isHead = false;
    bool m_keepAlive = true;
    bool m_expectContinue = false;
    bool m_continueSent = false;
    bool m_bodyMalformed = false;
    bool m_peerFinished = false;
    bool m_pumping = false;
    bool m_inSocketSignal = false; // handling the stream's readyRead or end of input
    bool m_pumpAgain = false;
    bool m_pumpQueued = false; // a pump at the end of the loop's pass is due
    qint64 m_lingerBytes = 0;
    int m_requestsServed = 0;
    int m_requestsBegun = 0;
    qint64 m_bytesIn = 0;
    Timeouts m_timeouts;
    QTimer m_timer;
    std::optional<std::chrono::steady_clock::time_point> m_deadline; // none: disarmed
    std::chrono::steady_clock::time_point m_timerDue; // when m_timer fires, while it runs
    std::chrono::steady_clock::time_point m_lastActivity;
};

} // namespace parcelo
