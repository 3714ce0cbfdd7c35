#include "net/server/readinessprobe.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <memory>

namespace parcelo {

namespace {

constexpr int kSelfDiscoveredStatus = 412;

QUrl ownInfoUrl(quint16 port, const QString &fingerprint)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    url.setPath(QStringLiteral("/velkor/remote/info"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("deviceId"), fingerprint);
    url.setQuery(query);
    return url;
}

} // namespace

ServerNotReadyError::ServerNotReadyError(const QString &message, const QString &url)
    : std::runtime_error(message.toStdString())
    , m_url(url)
{
}

QCoro::Task<int> fetchOwnInfoStatus(
    quint16 port, QString fingerprint, std::chrono::milliseconds timeout)
{
    // A client of its own for each attempt, closed with it: nothing is shared with the
    // peer clients and no kept-alive connection survives the probe.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(ownInfoUrl(port, fingerprint));
    request.setTransferTimeout(int(timeout.count()));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(),
        [raw = reply.get()](const QList<QSslError> &errors) { raw->ignoreSslErrors(errors); });
    co_await reply.get();
    reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        co_return status.toInt();
    throw std::runtime_error(reply->errorString().toStdString());
}

QCoro::Task<> waitUntilReady(QString fingerprint, quint16 port)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QString lastError = QStringLiteral("no attempt made");
    for (int attempt = 1; attempt <= kReadinessAttempts; ++attempt) {
        try {
            const int status
                = co_await fetchOwnInfoStatus(port, fingerprint, kReadinessConnectTimeout);
            if (status == kSelfDiscoveredStatus)
                co_return;
            lastError
                = QStringLiteral("Unexpected HTTPS readiness response: ") + QString::number(status);
        } catch (const std::exception &error) {
            lastError = QString::fromUtf8(error.what());
        }
        if (attempt == kReadinessAttempts || elapsed.elapsed() >= kReadinessDeadline.count())
            break;
        co_await QCoro::sleepFor(kReadinessRetryDelay);
    }
    throw ServerNotReadyError(QStringLiteral("HTTPS server did not become ready: ") + lastError,
        ownInfoUrl(port, fingerprint).toString());
}

} // namespace parcelo
