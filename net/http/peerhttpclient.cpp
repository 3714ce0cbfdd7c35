#include "net/http/peerhttpclient.h"

#include "net/http/peerhttpexchange.h"
#include "net/http/peeruploadclient.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrlQuery>

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

} // namespace

PeerHttpClient::PeerHttpClient(PeerHttpClientOptions options, QSslConfiguration tls,
    std::shared_ptr<PeerFingerprintCache> pins)
    : m_options(options)
    , m_tls(std::move(tls))
    , m_pins(std::move(pins))
{
}

PeerHttpClient::~PeerHttpClient() = default;

QNetworkAccessManager *PeerHttpClient::manager()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        // Peers live on the local network: never route them through a proxy.
        m_manager->setProxy(QNetworkProxy::NoProxy);
        // A peer must not send this client to another address; a redirect is just an answer.
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_manager->setAutoDeleteReplies(false);
    }
    return m_manager.get();
}

QCoro::Task<PeerHttpResult> PeerHttpClient::send(PeerHttpRequest request)
{
    if (request.cancelToken && request.cancelToken->isCancelled()) {
        PeerHttpResult cancelled;
        cancelled.failure = PeerHttpFailure::Cancelled;
        cancelled.errorText = u"Request cancelled"_s;
        co_return cancelled;
    }
    if (request.method == PeerHttpMethod::Post && request.streamBody && !request.jsonBody
        && !request.jsonText) {
        if (!m_uploads)
            m_uploads = std::make_unique<PeerUploadClient>(m_options, m_tls, m_pins);
        co_return co_await m_uploads->send(std::move(request));
    }

    QUrl url = request.url;
    if (!request.query.empty()) {
        QUrlQuery query(url);
        for (const auto &[key, value] : request.query)
            query.addQueryItem(key, value);
        url.setQuery(query);
    }

    QNetworkRequest netRequest(url);
    netRequest.setSslConfiguration(m_tls);
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    netRequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    netRequest.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
        int(m_options.idleTimeout.count()));
    netRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    netRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (!m_options.autoDecompress) {
        // Asking for the identity encoding also keeps the client from decoding anything.
        netRequest.setRawHeader("Accept-Encoding", "identity");
    }

    QNetworkReply *rawReply = nullptr;
    qint64 bodyLength = 0;
    if (request.method == PeerHttpMethod::Get) {
        rawReply = manager()->get(netRequest);
    } else if (request.jsonBody) {
        const std::string text = request.jsonBody->dump(
            -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        bodyLength = qint64(text.size());
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        rawReply = manager()->post(netRequest, QByteArray(text.data(), qsizetype(text.size())));
    } else if (request.jsonText) {
        bodyLength = request.jsonText->size();
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        rawReply = manager()->post(netRequest, *std::exchange(request.jsonText, std::nullopt));
    } else if (request.streamBody) {
        bodyLength = request.streamLength;
        netRequest.setHeader(
            QNetworkRequest::ContentTypeHeader, QString::fromLatin1(request.streamContentType));
        netRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.streamLength);
        // Read the body from the device as the socket takes it; never collect it in memory.
        netRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        rawReply = manager()->post(netRequest, request.streamBody.data());
    } else {
        // No body; the type only keeps the stack from guessing a form encoding.
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        rawReply = manager()->post(netRequest, QByteArray());
    }
    std::unique_ptr<QNetworkReply, DeleteLater> reply(rawReply);
    auto exchange
        = std::make_unique<PeerHttpExchange>(reply.get(), m_options, m_pins, request, bodyLength);

    if (!reply->isFinished()) {
        co_await reply.get();
        // The reply may finish inside its own abort() (a phase time-out): continue from the
        // event loop, so that a caller that now drops this client (and its network manager)
        // does not free them under the running abort.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    co_return exchange->result();
}

} // namespace parcelo
