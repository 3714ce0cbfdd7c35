/*
 * Drives one network reply to its result through three timed phases: connect, send and receive.
 * The reply's signals move it on: markConnected and markSent each take effect once, stopping the
 * timer of the phase that ended and, where one applies, starting the next. Certificates are
 * checked when the handshake reports errors and again when the answer's headers arrive, while
 * answer bytes gather in m_body up to a cap. The first failure recorded is the one reported, and
 * result() reads the gathered state after the reply has finished.
 */
#include "net/http/peerhttpexchange.h"

#include "core/security/fingerprint.h"
#include "net/http/peeranswerrules.h"

#include <QNetworkReply>
#include <QSslConfiguration>
#include <utility>

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {

QString millisText(std::chrono::milliseconds duration)
{
    return QString::number(duration.count()) + u" ms"_s;
}

// Errors that QNetworkReply derives from an HTTP status: the answer itself is still there.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // These are Qt's error numbers, not HTTP statuses: a 404 arrives as ContentNotFoundError
    // (203), a 500 as InternalServerError (401), and a 400 as ProtocolInvalidOperationError, which
    // lies outside both ranges.
    const int code = int(error);
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299)
        || error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

} // namespace

PeerHttpExchange::PeerHttpExchange(QNetworkReply *reply, const PeerHttpClientOptions &options,
    std::shared_ptr<PeerFingerprintCache> pins, const PeerHttpRequest &request, qint64 bodyLength)
    : m_reply(reply)
    , m_bodyLength(bodyLength)
    , m_maxAnswerBytes(request.maxAnswerBytes.value_or(kMaxPeerAnswerBytes))
    , m_answerAsText(request.answerAsText)
    , m_options(options)
    , m_pins(std::move(pins))
    , m_expectedFingerprint(request.expectedFingerprint)
    , m_onSendProgress(request.onSendProgress)
    , m_host(reply->url().host())
    , m_port(reply->url().port(443))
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
        // The optional can be read here because markSent starts this timer only when a receive
        // time-out is set.
        fail(PeerHttpFailure::ReceiveTimeout,
            u"Receiving the answer timed out after "_s + millisText(*m_options.receiveTimeout));
    })
{
    if (m_expectedFingerprint)
        m_expectedFingerprint = fingerprintKey(*m_expectedFingerprint);

    connect(reply, &QNetworkReply::sslErrors, this, &PeerHttpExchange::onSslErrors);
    connect(reply, &QNetworkReply::encrypted, this, &PeerHttpExchange::markConnected);
    // requestSent only says that the head went out; a body counts as sent once the upload
    // progress reaches its length.
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        // A reused connection makes no new handshake and so emits no encrypted signal; this ends
        // its connect phase.
        markConnected();
        if (m_bodyLength == 0)
            markSent();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, &PeerHttpExchange::onUploadProgress);
    connect(reply, &QNetworkReply::metaDataChanged, this, &PeerHttpExchange::onHeaders);
    connect(reply, &QNetworkReply::readyRead, this, &PeerHttpExchange::readAvailable);
    connect(reply, &QNetworkReply::finished, this, [this] {
        // Keeps a late markSent, such as the one reached from result(), from starting a timer
        // again.
        m_finished = true;
        m_connectTimer.stop();
        m_sendTimer.stop();
        m_receiveTimer.stop();
    });
    if (request.cancelToken) {
        connect(request.cancelToken.get(), &CancelToken::cancelled, this,
            [this] { fail(PeerHttpFailure::Cancelled, u"Request cancelled"_s); });
    }
    m_connectTimer.start(m_options.connectTimeout);
}

bool PeerHttpExchange::certificateAllowed(const QSslCertificate &certificate, QString *reason)
{
    return peerCertificateAllowed(
        *m_pins, certificate, m_host, m_port, m_expectedFingerprint, reason);
}

void PeerHttpExchange::onSslErrors(const QList<QSslError> &errors)
{
    QSslCertificate certificate = m_reply->sslConfiguration().peerCertificate();
    // If the reply's configuration holds no certificate yet, the first error that carries one
    // supplies it.
    for (const QSslError &error : errors) {
        if (!certificate.isNull())
            break;
        certificate = error.certificate();
    }
    QString reason;
    if (certificateAllowed(certificate, &reason)) {
        // The chain cannot verify (no authority is trusted); the fingerprint decided instead.
        m_reply->ignoreSslErrors(errors);
        return;
    }
    // Not ignoring the errors makes the handshake fail; remember why for the result.
    if (m_failure == PeerHttpFailure::None) {
        m_failure = PeerHttpFailure::Certificate;
        m_failureText = reason;
    }
}

void PeerHttpExchange::onHeaders()
{
    // An answer ends the send phase even if part of the body is still unsent, so the send timer
    // cannot fail it later.
    markSent();
    // Kept-alive connections are reused without a new handshake, so the answer is checked
    // against the certificate of the connection that carried it, every time.
    const QSslCertificate certificate = m_reply->sslConfiguration().peerCertificate();
    QString reason;
    if (!certificateAllowed(certificate, &reason)) {
        fail(PeerHttpFailure::Certificate, reason);
        return;
    }
    // Set only after the check passes, so a refused certificate leaves the result's fingerprint
    // empty.
    m_peerFingerprint = PeerFingerprintCache::fingerprintOf(certificate);

    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length over the cap is refused without waiting for the bytes; an answer without
    // one is caught in readAvailable.
    if (length.isValid() && length.toLongLong() > m_maxAnswerBytes) {
        fail(PeerHttpFailure::AnswerTooLarge,
            u"Answer of "_s + QString::number(length.toLongLong())
                + u" bytes is larger than the limit of "_s + QString::number(m_maxAnswerBytes)
                + u" bytes"_s);
    }
}

void PeerHttpExchange::onUploadProgress(qint64 sent, qint64 total)
{
    if (sent > 0)
        markConnected();
    if (m_onSendProgress && total > 0)
        m_onSendProgress(sent, total);
    if (m_bodyLength > 0 && sent >= m_bodyLength)
        markSent();
}

void PeerHttpExchange::readAvailable()
{
    if (!m_reply || m_failure != PeerHttpFailure::None)
        return;
    markSent();
    m_body += m_reply->readAll();
    // A body of exactly the cap passes: with 1048576, only byte 1048577 makes it fail.
    if (m_body.size() > m_maxAnswerBytes) {
        fail(PeerHttpFailure::AnswerTooLarge,
            u"Answer is larger than the limit of "_s + QString::number(m_maxAnswerBytes)
                + u" bytes"_s);
    }
}

void PeerHttpExchange::markConnected()
{
    if (m_connected)
        return;
    // Set before markSent is called, because markSent calls back into this method and must find it
    // already done.
    m_connected = true;
    m_connectTimer.stop();
    // A request without a body is a head of a few hundred bytes: it is written as soon as
    // there is a connection.
    if (m_bodyLength == 0)
        markSent();
    else if (!m_sent && !m_finished)
        m_sendTimer.start(m_options.sendTimeout);
}

void PeerHttpExchange::markSent()
{
    // Whatever proves the request sent also proves the connection. With a body, this may start the
    // send timer, which is stopped again just below.
    markConnected();
    if (m_sent)
        return;
    m_sent = true;
    m_sendTimer.stop();
    if (m_options.receiveTimeout && !m_finished)
        m_receiveTimer.start(*m_options.receiveTimeout);
}

void PeerHttpExchange::fail(PeerHttpFailure failure, const QString &text)
{
    if (m_failure != PeerHttpFailure::None)
        return;
    // Recorded before the abort, which makes the reply emit its own error and finished signals;
    // calls to fail from there return at once and cannot replace the cause.
    m_failure = failure;
    m_failureText = text;
    m_connectTimer.stop();
    m_sendTimer.stop();
    m_receiveTimer.stop();
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

PeerHttpResult PeerHttpExchange::result()
{
    // Takes bytes that are still unread. This can itself pass the cap and record a failure, so it
    // comes before m_failure is looked at.
    readAvailable();
    PeerHttpResult result;
    result.peerFingerprint = m_peerFingerprint;
    if (m_failure != PeerHttpFailure::None) {
        result.failure = m_failure;
        result.errorText = m_failureText;
        return result;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status alone is not enough: if the connection breaks after a 200 has arrived, the error is
    // a transport one and the cut-off body is reported as a connection failure.
    if (!status.isValid() || !isStatusError(m_reply->error())) {
        result.failure = PeerHttpFailure::Connection;
        result.errorText = m_reply->errorString();
        return result;
    }
    result.status = status.toInt();
    const bool success = *result.status >= 200 && *result.status <= 299;
    // The exchange empties m_body, so the text can be taken only once.
    if (success && m_answerAsText)
        result.answerText = std::exchange(m_body, {});
    else
        result.body = decodePeerAnswer(m_body);
    if (!success) {
        result.failure = PeerHttpFailure::Status;
        result.errorText = u"The peer answered with status "_s + QString::number(*result.status);
    }
    return result;
}

} // namespace parcelo
