#include "net/server/httpconnection.h"

#include "core/async/endofpass.h"
#include "core/async/rundetached.h"
#include "net/server/serverlimits.h"

#include <QAbstractSocket>
#include <utility>

namespace parcelo {

namespace http = boost::beast::http;

namespace {

// Drops consumed input bytes once they are the larger part of the buffer.
constexpr qsizetype kCompactThreshold = 64 * 1024;

QCoro::Task<> runRequest(QPointer<HttpConnection> connection, std::shared_ptr<const Router> router,
    HttpRequestPtr request,
    std::function<void(HttpConnection *, HttpRequestPtr, HttpResponse)> deliver)
{
    HttpResponse response = co_await router->dispatch(request);
    if (connection)
        deliver(connection.data(), request, std::move(response));
}

const Logger &serverLogger()
{
    static const Logger logger(QStringLiteral("Server"));
    return logger;
}

bool equalsIgnoringCase(const QByteArray &a, const char *b)
{
    return a.compare(QByteArray(b), Qt::CaseInsensitive) == 0;
}

} // namespace

HttpConnection::HttpConnection(
    QIODevice *io, std::shared_ptr<const Router> router, Peer peer, QObject *parent)
    : QObject(parent)
    , m_io(io)
    , m_router(std::move(router))
    , m_peer(std::move(peer))
    , m_lastActivity(std::chrono::steady_clock::now())
{
    m_io->setParent(this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::onTimerFired);
}

HttpConnection::~HttpConnection()
{
    // A handler still holding the request must not wait for bytes that will never come.
    if (m_request)
        m_request->body->fail(RequestBodyError::Kind::Aborted);
}

void HttpConnection::start()
{
    connect(m_io, &QIODevice::readyRead, this, [this] {
        // A TLS socket says readyRead for every few KiB it decrypts. Body bytes are taken
        // once the socket has decrypted what arrived, in one read per pass of the loop:
        // not a read, a commit and a time-out update for every few KiB.
        if (m_phase == Phase::Request && m_rawBody && !m_response) {
            pumpAtEndOfPass();
            return;
        }
        const bool outer = !std::exchange(m_inSocketSignal, true);
        QPointer<HttpConnection> self(this);
        pump();
        if (self && outer)
            m_inSocketSignal = false;
    });
    connect(m_io, &QIODevice::readChannelFinished, this, [this] {
        const bool outer = !std::exchange(m_inSocketSignal, true);
        QPointer<HttpConnection> self(this);
        onPeerFinished();
        if (self && outer)
            m_inSocketSignal = false;
    });
    connect(m_io, &QIODevice::bytesWritten, this, [this] {
        m_lastActivity = std::chrono::steady_clock::now();
        if (m_phase == Phase::Closing && m_io->bytesToWrite() == 0
            && !qobject_cast<QAbstractSocket *>(m_io))
            finishClose();
    });
    if (auto *socket = qobject_cast<QAbstractSocket *>(m_io)) {
        connect(socket, &QAbstractSocket::disconnected, this, [this] {
            if (m_phase != Phase::Closed)
                finishClose();
        });
    }
    armTimer(m_timeouts.header);
    pump();
}

void HttpConnection::abort()
{
    if (m_phase == Phase::Closed)
        return;
    if (auto *socket = qobject_cast<QAbstractSocket *>(m_io))
        socket->abort();
    finishClose();
}

bool HttpConnection::isIdle() const
{
    return m_phase == Phase::Idle || m_phase == Phase::Lingering || m_phase == Phase::Closing
        || m_phase == Phase::Closed;
}

void HttpConnection::pumpAtEndOfPass()
{
    if (std::exchange(m_pumpQueued, true))
        return;
    runAtEndOfPass(this, [this] {
        m_pumpQueued = false;
        pump();
    });
}

void HttpConnection::pump()
{
    if (m_pumping) {
        m_pumpAgain = true;
        return;
    }
    m_pumping = true;
    QPointer<HttpConnection> self(this);
    do {
        m_pumpAgain = false;
        while (self && pumpOnce()) { }
    } while (self && m_pumpAgain);
    if (self)
        m_pumping = false;
}

bool HttpConnection::pumpOnce()
{
    switch (m_phase) {
    case Phase::Closed:
    case Phase::Closing:
        return false;
    case Phase::Lingering: {
        // Discarded, but still read through receive(): the input buffer is scratch space.
        m_inputOffset = 0;
        m_input.resize(qsizetype(kMaxBodyChunkBytes));
        const qint64 junk = receive(m_input.data(), kMaxBodyChunkBytes);
        m_input.resize(0);
        m_lingerBytes += junk;
        if (m_lingerBytes > kMaxLingerBytes) {
            abort();
            return false;
        }
        if (junk == 0 && m_peerFinished) {
            closeGracefully();
            return false;
        }
        return junk > 0;
    }
    case Phase::Idle:
    case Phase::Header:
        return parseHeader();
    case Phase::Request:
        if (m_response) {
            writeResponse();
            return true;
        }
        return feedBody();
    }
    return false;
}

bool HttpConnection::readInput(qint64 maxBytes)
{
    if (maxBytes <= 0)
        return false;
    if (m_inputOffset > kCompactThreshold && m_inputOffset * 2 > m_input.size()) {
        m_input.remove(0, m_inputOffset);
        m_inputOffset = 0;
    }
    // Read straight into the end of the input buffer: no buffer per read.
    const qsizetype had = m_input.size();
    m_input.resize(had + qsizetype(maxBytes));
    const qint64 got = receive(m_input.data() + had, maxBytes);
    m_input.resize(had + qsizetype(got));
    return got > 0;
}

// Every read from the peer goes through here, whichever buffer it fills: the minimum-rate
// watch and the connection standings judge the peer by this count, so a byte read past it
// would look like a stalled sender.
qint64 HttpConnection::receive(char *into, qint64 maxBytes)
{
    const qint64 got = std::max<qint64>(m_io->read(into, maxBytes), 0);
    if (got > 0) {
        m_bytesIn += got;
        m_lastActivity = std::chrono::steady_clock::now();
    }
    return got;
}

void HttpConnection::consumeInput(qsizetype bytes)
{
    m_inputOffset += bytes;
    if (m_inputOffset >= m_input.size()) {
        m_input.clear();
        m_inputOffset = 0;
    }
}

bool HttpConnection::parseHeader()
{
    if (bufferedInputBytes() == 0 && !readInput(kMaxHeaderBytes)) {
        if (m_peerFinished)
            closeGracefully();
        return false;
    }
    if (m_phase == Phase::Idle) {
        m_phase = Phase::Header;
        ++m_requestsBegun;
        if (m_requestsServed > 0)
            armTimer(m_timeouts.header);
    }
    if (!m_parser) {
        m_parser.emplace();
        m_parser->header_limit(kMaxHeaderBytes);
        m_parser->body_limit(boost::none); // each route sets its own
        m_parser->eager(false);
    }
    boost::beast::error_code ec;
    const std::size_t used
        = m_parser->put(boost::asio::const_buffer(
                            m_input.constData() + m_inputOffset, size_t(bufferedInputBytes())),
            ec);
    consumeInput(qsizetype(used));
    if (ec == http::error::need_more) {
        if (bufferedInputBytes() >= qsizetype(kMaxHeaderBytes)) {
            answerProtocolError(431, QByteArrayLiteral("Request Header Fields Too Large"));
            return true;
        }
        return readInput(kMaxHeaderBytes);
    }
    if (ec == http::error::header_limit) {
        answerProtocolError(431, QByteArrayLiteral("Request Header Fields Too Large"));
        return true;
    }
    if (ec) {
        answerProtocolError(400, QByteArrayLiteral("Bad Request"));
        return true;
    }
    if (m_parser->is_header_done()) {
        startRequest();
        return true;
    }
    return used > 0;
}

void HttpConnection::startRequest()
{
    const auto &message = m_parser->get();
    if (message.version() != 11 && message.version() != 10) {
        answerProtocolError(505, QByteArrayLiteral("HTTP Version Not Supported"));
        return;
    }
    const auto target = message.target();
    if (target.empty() || target.front() != '/') {
        answerProtocolError(400, QByteArrayLiteral("Bad Request"));
        return;
    }
    // A body length that only some parsers agree on is how requests get smuggled past
    // proxies: a transfer coding other than a final "chunked" is refused (Content-Length
    // together with Transfer-Encoding is refused by the parser itself).
    if (message.find(http::field::transfer_encoding) != message.end() && !m_parser->chunked()) {
        answerProtocolError(400, QByteArrayLiteral("Bad Request"));
        return;
    }

    auto request = std::make_shared<HttpRequest>();
    const auto method = message.method_string();
    request->method = QByteArray(method.data(), qsizetype(method.size()));
    request->setTarget(QByteArray(target.data(), qsizetype(target.size())));
    for (const auto &field : message) {
        const auto name = field.name_string();
        const auto value = field.value();
        request->headers.append({QByteArray(name.data(), qsizetype(name.size())).toLower(),
            QByteArray(value.data(), qsizetype(value.size()))});
    }
    request->remoteAddress = m_peer.address;
    request->remotePort = m_peer.port;
    request->peerCertificateFingerprint = m_peer.certificateFingerprint;
    std::optional<quint64> declared;
    if (const auto length = m_parser->content_length())
        declared = *length;
    request->body = std::make_unique<RequestBody>(declared);

    m_keepAlive = m_parser->keep_alive();
    m_isHead = request->method == "HEAD";
    m_expectContinue
        = message.version() == 11 && equalsIgnoringCase(request->header("expect"), "100-continue");
    m_continueSent = false;
    m_bodyMalformed = false;
    m_response.reset();
    m_request = request;
    m_phase = Phase::Request;
    m_rawBody = !m_parser->chunked() && !m_parser->is_done();
    m_rawBodyLeft = m_rawBody ? qint64(m_parser->content_length().value_or(0)) : 0;

    RequestBody *body = request->body.get();
    connect(body, &RequestBody::consumed, this, &HttpConnection::pump);
    connect(body, &RequestBody::readRequested, this, &HttpConnection::sendContinueIfExpected);
    if (m_parser->is_done()) {
        body->finish();
        disarmTimer();
    } else {
        armTimer(m_timeouts.bodyIdle);
    }

    runDetached(runRequest(QPointer<HttpConnection>(this), m_router, request,
                    [](HttpConnection *connection, HttpRequestPtr answered, HttpResponse response) {
                        if (connection->m_request == answered && !connection->m_response
                            && connection->m_phase == Phase::Request)
                            connection->onResponseReady(std::move(response));
                    }),
        serverLogger());
}

bool HttpConnection::bodyDone() const
{
    return m_rawBody ? m_rawBodyLeft == 0 : m_parser->is_done();
}

bool HttpConnection::feedBody()
{
    RequestBody *body = m_request->body.get();
    if (bodyDone() || !body->wantsMoreData())
        return false;
    return m_rawBody ? feedRawBody(body) : feedParsedBody(body);
}

// A body of known length needs no parsing: its bytes go from the socket (or from what was
// read together with the head) straight into the body's block, one copy.
bool HttpConnection::feedRawBody(RequestBody *body)
{
    const std::span<char> room = body->writableSpace();
    const qint64 want = std::min<qint64>(qint64(room.size()), m_rawBodyLeft);
    qint64 got = 0;
    if (bufferedInputBytes() > 0) {
        got = std::min<qint64>(want, bufferedInputBytes());
        std::copy_n(m_input.constData() + m_inputOffset, got, room.data());
        consumeInput(qsizetype(got));
    } else {
        got = receive(room.data(), want);
        if (got == 0) {
            if (m_peerFinished) {
                body->fail(RequestBodyError::Kind::Aborted);
                abort();
            }
            return false;
        }
    }
    armTimer(m_timeouts.bodyIdle);
    m_rawBodyLeft -= got;
    body->commit(got);
    if (m_rawBodyLeft == 0) {
        body->finish();
        disarmTimer();
    }
    return true;
}

// A chunked body: the parser takes the framing off and writes the data straight into the
// body's block.
bool HttpConnection::feedParsedBody(RequestBody *body)
{
    if (bufferedInputBytes() == 0 && !readInput(kMaxBodyChunkBytes)) {
        if (m_peerFinished) {
            body->fail(RequestBodyError::Kind::Aborted);
            abort();
        }
        return false;
    }
    armTimer(m_timeouts.bodyIdle);

    const std::span<char> room = body->writableSpace();
    auto &bodyBuffer = m_parser->get().body();
    bodyBuffer.data = room.data();
    bodyBuffer.size = room.size();
    bodyBuffer.more = true;
    boost::beast::error_code ec;
    const std::size_t used
        = m_parser->put(boost::asio::const_buffer(
                            m_input.constData() + m_inputOffset, size_t(bufferedInputBytes())),
            ec);
    consumeInput(qsizetype(used));
    const qsizetype produced = qsizetype(room.size() - bodyBuffer.size);
    bodyBuffer.data = nullptr;
    bodyBuffer.size = 0;
    body->commit(produced);
    if (ec == http::error::need_buffer)
        ec = {};
    if (ec == http::error::need_more) {
        // A chunk header is split across reads: wait for more bytes.
        if (bufferedInputBytes() >= qsizetype(kMaxHeaderBytes)) {
            m_bodyMalformed = true;
            body->fail(RequestBodyError::Kind::Malformed);
            return false;
        }
        return readInput(kMaxBodyChunkBytes) || produced > 0;
    }
    if (ec) {
        m_bodyMalformed = true;
        body->fail(RequestBodyError::Kind::Malformed);
        return false;
    }
    if (m_parser->is_done()) {
        body->finish();
        disarmTimer();
        return true;
    }
    return used > 0 || produced > 0;
}

void HttpConnection::sendContinueIfExpected()
{
    if (!m_expectContinue || m_continueSent || m_phase != Phase::Request || m_response)
        return;
    m_continueSent = true;
    m_io->write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
}

void HttpConnection::onResponseReady(HttpResponse response)
{
    m_response = std::move(response);
    pump();
}

void HttpConnection::writeResponse()
{
    HttpResponse response = std::move(*m_response);
    m_response.reset();
    RequestBody *body = m_request->body.get();
    const bool bodyFinished = bodyDone() && !m_bodyMalformed;
    // The client waiting for 100 Continue has not sent its body: without it the next
    // bytes on this connection are unknown, so it ends here too.
    const bool close
        = !m_keepAlive || !bodyFinished || m_peerFinished || (m_expectContinue && !m_continueSent);
    QByteArray out = response.serializeHead(close);
    if (!m_isHead)
        out += response.body;
    m_io->write(out);
    // Out now, not on the loop's next turn: the peer can go on with it while this side
    // serves its other connections. Not from inside the socket's own signal, though: the
    // TLS socket must not write from within its reading.
    if (auto *socket = qobject_cast<QAbstractSocket *>(m_io); socket && !m_inSocketSignal)
        socket->flush();
    ++m_requestsServed;
    m_lastActivity = std::chrono::steady_clock::now();

    disconnect(body, nullptr, this, nullptr);
    if (!bodyFinished && !m_bodyMalformed)
        body->cancel();
    m_request.reset();
    m_parser.reset();

    if (!close) {
        m_phase = Phase::Idle;
        armTimer(m_timeouts.keepAliveIdle);
        return;
    }
    if (!bodyFinished && !m_bodyMalformed && !m_peerFinished)
        beginLinger();
    else
        closeGracefully();
}

void HttpConnection::answerProtocolError(int status, const QByteArray &text)
{
    if (m_request) {
        disconnect(m_request->body.get(), nullptr, this, nullptr);
        m_request->body->fail(RequestBodyError::Kind::Malformed);
        m_request.reset();
    }
    m_parser.reset();
    m_io->write(HttpResponse::text(status, text).serializeHead(true) + text);
    closeGracefully();
}

void HttpConnection::beginLinger()
{
    m_phase = Phase::Lingering;
    m_lingerBytes = 0;
    armTimer(m_timeouts.linger);
}

void HttpConnection::closeGracefully()
{
    if (m_phase == Phase::Closed || m_phase == Phase::Closing)
        return;
    m_phase = Phase::Closing;
    disarmTimer();
    m_input.clear();
    m_inputOffset = 0;
    if (auto *socket = qobject_cast<QAbstractSocket *>(m_io)) {
        // Flushes what is written, then closes; "disconnected" finishes the close.
        socket->disconnectFromHost();
        return;
    }
    if (m_io->bytesToWrite() == 0)
        finishClose();
}

void HttpConnection::finishClose()
{
    if (m_phase == Phase::Closed)
        return;
    m_phase = Phase::Closed;
    m_deadline.reset();
    m_timer.stop();
    if (m_request) {
        disconnect(m_request->body.get(), nullptr, this, nullptr);
        m_request->body->fail(RequestBodyError::Kind::Aborted);
        m_request.reset();
    }
    m_parser.reset();
    if (!qobject_cast<QAbstractSocket *>(m_io))
        m_io->close();
    Q_EMIT closed();
}

// The time-out moves with every block read and every request: only its deadline moves, and
// the timer is started again only when it would fire too late. When it fires early it
// waits for the rest. Restarting a timer costs more than everything else a small request
// does with it.
void HttpConnection::armTimer(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    m_deadline = deadline;
    if (!m_timer.isActive() || m_timerDue > deadline) {
        m_timer.start(timeout);
        m_timerDue = deadline;
    }
}

void HttpConnection::disarmTimer()
{
    m_deadline.reset(); // the timer may still fire: with no deadline it does nothing
}

void HttpConnection::onTimerFired()
{
    if (!m_deadline)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now < *m_deadline) {
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - now);
        m_timer.start(rest);
        m_timerDue = *m_deadline;
        return;
    }
    m_deadline.reset();
    onTimeout();
}

void HttpConnection::onTimeout()
{
    switch (m_phase) {
    case Phase::Request:
        if (m_response || !m_request || m_request->body->isComplete())
            return;
        if (!m_request->body->wantsMoreData()) {
            // The handler has not taken what arrived: the sender is not the one stalling.
            armTimer(m_timeouts.bodyIdle);
            return;
        }
        m_request->body->fail(RequestBodyError::Kind::TimedOut);
        abort();
        return;
    case Phase::Lingering:
        closeGracefully();
        return;
    case Phase::Closing:
    case Phase::Closed:
        return;
    case Phase::Idle:
    case Phase::Header:
        abort();
        return;
    }
}

ProgressSample HttpConnection::progressSample() const
{
    ProgressSample sample;
    sample.request = m_requestsBegun;
    sample.bytesIn = m_bytesIn;
    if (m_phase == Phase::Header) {
        sample.phase = ProgressSample::Phase::header;
        sample.waitingForPeer = true;
    } else if (m_phase == Phase::Request && m_request && !m_response && !m_bodyMalformed && m_parser
        && !m_parser->is_done()) {
        sample.phase = ProgressSample::Phase::body;
        // A sender that waits for "100 Continue" owes nothing until it has been sent.
        sample.waitingForPeer
            = m_request->body->wantsMoreData() && !(m_expectContinue && !m_continueSent);
    }
    return sample;
}

void HttpConnection::onPeerFinished()
{
    m_peerFinished = true;
    pump();
}

} // namespace parcelo
