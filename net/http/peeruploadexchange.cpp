#include "net/http/peeruploadexchange.h"

#include "core/async/endofpass.h"
#include "core/log/logger.h"
#include "net/http/peeranswerrules.h"

#include <QSslCipher>
#include <QSslSocket>
#include <algorithm>
#include <utility>

namespace parcelo {

using namespace Qt::StringLiterals;
namespace http = boost::beast::http;

namespace {

QString millisText(std::chrono::milliseconds duration)
{
    return QString::number(duration.count()) + u" ms"_s;
}

QString protocolName(QSsl::SslProtocol protocol)
{
    switch (protocol) {
    case QSsl::TlsV1_3:
        return u"TLSv1.3"_s;
    case QSsl::TlsV1_2:
        return u"TLSv1.2"_s;
    default:
        return u"TLS (protocol "_s + QString::number(int(protocol)) + u')';
    }
}

} // namespace

PeerUploadExchange::PeerUploadExchange(QSslSocket *socket, bool reused,
    const PeerHttpClientOptions &options, std::shared_ptr<PeerFingerprintCache> pins,
    const PeerHttpRequest &request, QString host, int port, QByteArray head,
    QString reusedFingerprint)
    : m_socket(socket)
    , m_reused(reused)
    , m_options(options)
    , m_pins(std::move(pins))
    , m_body(request.streamBody)
    , m_bodyLength(request.streamLength)
    , m_expectedFingerprint(request.expectedFingerprint)
    , m_maxAnswerBytes(request.maxAnswerBytes.value_or(kMaxPeerAnswerBytes))
    , m_onSendProgress(request.onSendProgress)
    , m_onSent(request.onSent)
    , m_cancelToken(request.cancelToken)
    , m_host(std::move(host))
    , m_port(port)
    , m_head(std::move(head))
    , m_connectTimer([this] {
        fail(PeerHttpFailure::ConnectTimeout,
            u"Connecting to "_s + m_host + u':' + QString::number(m_port) + u" timed out after "_s
                + millisText(m_options.connectTimeout));
    })
    , m_sendTimer([this] {
        fail(PeerHttpFailure::SendTimeout,
            u"Sending the request timed out after "_s + millisText(m_options.sendTimeout));
    })
    , m_receiveTimer([this] {
        fail(PeerHttpFailure::ReceiveTimeout,
            u"Receiving the answer timed out after "_s + millisText(*m_options.receiveTimeout));
    })
{
    // A kept-alive connection's certificate was read when it was made: checking this
    // request's pins against that fingerprint saves hashing the certificate again.
    m_certificateFingerprint = std::move(reusedFingerprint);
    if (m_expectedFingerprint)
        m_expectedFingerprint = m_expectedFingerprint->toLower();
    m_holdTimer.setSingleShot(true);
    connect(&m_holdTimer, &QTimer::timeout, this, &PeerUploadExchange::finish);
}

PeerUploadExchange::~PeerUploadExchange()
{
    // Torn down before its end (the awaiting task went away): the connection is unusable.
    if (!m_done && m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
}

void PeerUploadExchange::start()
{
    QSslSocket *socket = m_socket;
    connect(socket, &QSslSocket::encrypted, this, &PeerUploadExchange::onEncrypted);
    connect(socket, &QSslSocket::sslErrors, this, &PeerUploadExchange::onSslErrors);
    connect(socket, &QSslSocket::bytesWritten, this, &PeerUploadExchange::onBytesWritten);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &PeerUploadExchange::writeMore);
    connect(socket, &QSslSocket::readyRead, this, &PeerUploadExchange::onReadyRead);
    connect(socket, &QSslSocket::errorOccurred, this, &PeerUploadExchange::onSocketError);
    connect(socket, &QSslSocket::disconnected, this, &PeerUploadExchange::onSocketError);
    if (m_cancelToken) {
        connect(m_cancelToken.get(), &CancelToken::cancelled, this,
            [this] { fail(PeerHttpFailure::Cancelled, u"Request cancelled"_s); });
        if (m_cancelToken->isCancelled()) {
            fail(PeerHttpFailure::Cancelled, u"Request cancelled"_s);
            return;
        }
    }
    m_block.resize(qsizetype(std::min(kUploadReadBlockBytes, std::max<qint64>(m_bodyLength, 1))));
    if (m_reused) {
        onEncrypted();
        return;
    }
    m_connectTimer.start(m_options.connectTimeout);
    socket->connectToHostEncrypted(m_host, quint16(m_port));
}

bool PeerUploadExchange::certificateAllowed(QString *reason)
{
    if (m_certificateFingerprint.isEmpty())
        m_certificateFingerprint = PeerFingerprintCache::fingerprintOf(m_socket->peerCertificate());
    return peerFingerprintAllowed(
        *m_pins, m_certificateFingerprint, m_host, m_port, m_expectedFingerprint, reason);
}

void PeerUploadExchange::onSslErrors(const QList<QSslError> &)
{
    QString reason;
    if (certificateAllowed(&reason)) {
        // The chain cannot verify (no authority is trusted); the fingerprint decided instead.
        m_socket->ignoreSslErrors();
        return;
    }
    // Not ignoring the errors makes the handshake fail; remember why for the result.
    if (m_failure == PeerHttpFailure::None) {
        m_failure = PeerHttpFailure::Certificate;
        m_failureText = reason;
    }
}

void PeerUploadExchange::onEncrypted()
{
    if (m_done || m_encrypted)
        return;
    m_connectTimer.stop();
    // A kept-alive connection is checked against this request's pins and expected
    // fingerprint too, every time (by the fingerprint taken when it was made).
    QString reason;
    if (!certificateAllowed(&reason)) {
        fail(PeerHttpFailure::Certificate, reason);
        return;
    }
    m_encrypted = true;
    m_peerFingerprint = m_certificateFingerprint;
    // The last bytes of a body go out at once, not after the acknowledgement of earlier ones:
    // the answer, and with it the next request, waits for them.
    if (!m_reused)
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!m_reused)
        logNegotiated();
    m_sendTimer.start(m_options.sendTimeout);
    m_socket->write(m_head);
    writeMore();
    // A kept-alive connection's request starts from the loop, not from a socket signal: it
    // goes out now, not on the loop's next turn, so the peer can work on it while this
    // side prepares its other requests.
    if (m_reused)
        m_socket->flush();
}

void PeerUploadExchange::logNegotiated()
{
    static const Logger logger(u"Network"_s);
    logger.fine(u"Upload connection to "_s + m_host + u':' + QString::number(m_port)
        + u": negotiated "_s + protocolName(m_socket->sessionProtocol()) + u' '
        + m_socket->sessionCipher().name());
}

void PeerUploadExchange::writeMore()
{
    if (m_done || !m_encrypted || m_answerStarted)
        return;
    while (m_bodyQueued < m_bodyLength && m_socket->bytesToWrite() < kMaxPendingPlainBytes
        && m_socket->encryptedBytesToWrite() < kMaxPendingUploadBytes) {
        const qint64 want = std::min<qint64>(m_block.size(), m_bodyLength - m_bodyQueued);
        const qint64 got = m_body ? m_body->read(m_block.data(), want) : -1;
        if (got <= 0) {
            fail(PeerHttpFailure::Connection,
                u"The body ended after "_s + QString::number(m_bodyQueued) + u" of "_s
                    + QString::number(m_bodyLength) + u" bytes"_s
                    + (m_body ? u": "_s + m_body->errorString() : QString()));
            return;
        }
        m_socket->write(m_block.constData(), got);
        m_bodyQueued += got;
    }
}

void PeerUploadExchange::onBytesWritten(qint64 bytes)
{
    if (m_done)
        return;
    m_plainWritten += bytes;
    const qint64 bodySent = std::clamp<qint64>(m_plainWritten - m_head.size(), 0, m_bodyLength);
    if (m_onSendProgress && m_bodyLength > 0 && bodySent > 0)
        m_onSendProgress(bodySent, m_bodyLength);
    if (m_plainWritten >= m_head.size() + m_bodyLength)
        markSent();
    writeMore();
}

void PeerUploadExchange::markSent()
{
    if (m_sent)
        return;
    m_sent = true;
    m_sendTimer.stop();
    if (m_options.receiveTimeout)
        m_receiveTimer.start(*m_options.receiveTimeout);
    if (const auto onSent = std::exchange(m_onSent, {}))
        onSent();
}

void PeerUploadExchange::onReadyRead()
{
    if (m_done)
        return;
    const QByteArray more = m_socket->readAll();
    if (more.isEmpty() || m_holdTimer.isActive())
        return;
    // An answer, also one that comes before the body is all out, ends the writing.
    m_answerStarted = true;
    markSent();
    m_input += more;
    while (!m_input.isEmpty()) {
        if (!m_parser) {
            m_parser.emplace();
            m_parser->header_limit(kMaxPeerAnswerHeadBytes);
            m_parser->body_limit(std::uint64_t(m_maxAnswerBytes));
            m_parser->eager(true);
        }
        boost::beast::error_code ec;
        const std::size_t used = m_parser->put(
            boost::asio::const_buffer(m_input.constData(), std::size_t(m_input.size())), ec);
        m_input.remove(0, qsizetype(used));
        if (ec == http::error::need_more)
            return;
        if (ec == http::error::body_limit) {
            fail(PeerHttpFailure::AnswerTooLarge,
                u"Answer is larger than the limit of "_s + QString::number(m_maxAnswerBytes)
                    + u" bytes"_s);
            return;
        }
        if (ec) {
            fail(PeerHttpFailure::Connection,
                u"Malformed answer: "_s + QString::fromStdString(ec.message()));
            return;
        }
        if (m_parser->is_done()) {
            const unsigned status = m_parser->get().result_int();
            if (status >= 100 && status < 200) {
                m_parser.reset(); // an interim answer: the real one follows
                continue;
            }
            if (m_plainWritten < m_head.size() + m_bodyLength)
                m_holdTimer.start(kEarlyAnswerHold);
            else
                finish();
            return;
        }
        if (used == 0)
            return;
    }
}

void PeerUploadExchange::onSocketError()
{
    if (m_done)
        return;
    if (m_holdTimer.isActive())
        return; // the answer is whole; the peer closing after it changes nothing
    // An answer without a length ends with the connection.
    if (m_parser && m_parser->is_header_done() && !m_parser->is_done()) {
        boost::beast::error_code ec;
        m_parser->put_eof(ec);
        if (!ec && m_parser->is_done()) {
            finish();
            return;
        }
    }
    const QString text = m_socket->error() == QAbstractSocket::UnknownSocketError
        ? u"Connection closed before the answer"_s
        : m_socket->errorString();
    fail(PeerHttpFailure::Connection, text);
}

void PeerUploadExchange::fail(PeerHttpFailure failure, const QString &text)
{
    if (m_done)
        return;
    if (m_failure == PeerHttpFailure::None) {
        m_failure = failure;
        m_failureText = text;
    }
    // The socket is not aborted here: this may run inside one of its own signals (a
    // progress callback that cancels), and the TLS backend must not lose its state under
    // its own feet. Whoever awaits the exchange drops the connection right after.
    finish();
}

void PeerUploadExchange::finish()
{
    if (m_done)
        return;
    m_done = true;
    m_connectTimer.stop();
    m_sendTimer.stop();
    m_receiveTimer.stop();
    m_holdTimer.stop();
    if (m_socket)
        disconnect(m_socket, nullptr, this, nullptr);
    if (m_cancelToken)
        disconnect(m_cancelToken.get(), nullptr, this, nullptr);
    // The waiting task goes on from the event loop, never from inside a socket signal (at
    // the end of the loop's pass: no wake-up of the loop for every request).
    runAtEndOfPass(this, [this] {
        if (const auto waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    });
}

PeerHttpResult PeerUploadExchange::result() const
{
    PeerHttpResult result;
    result.peerFingerprint = m_peerFingerprint;
    if (m_failure != PeerHttpFailure::None || !m_parser || !m_parser->is_done()) {
        result.failure
            = m_failure == PeerHttpFailure::None ? PeerHttpFailure::Connection : m_failure;
        result.errorText = m_failureText;
        return result;
    }
    const auto &message = m_parser->get();
    result.status = int(message.result_int());
    const std::string &body = message.body();
    result.body = decodePeerAnswer(QByteArray(body.data(), qsizetype(body.size())));
    if (*result.status < 200 || *result.status > 299) {
        result.failure = PeerHttpFailure::Status;
        result.errorText = u"The peer answered with status "_s + QString::number(*result.status);
    }
    return result;
}

bool PeerUploadExchange::isReusable() const
{
    return m_done && m_failure == PeerHttpFailure::None && m_parser && m_parser->is_done()
        && m_parser->keep_alive() && m_input.isEmpty()
        && m_plainWritten >= m_head.size() + m_bodyLength && m_socket
        && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->isEncrypted();
}

bool PeerUploadExchange::failedOnStaleConnection() const
{
    return m_reused && m_failure == PeerHttpFailure::Connection && !m_answerStarted;
}

} // namespace parcelo
