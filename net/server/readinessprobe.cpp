#include "net/server/readinessprobe.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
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
    quint16 port, QString fingerprint, std::chrono::milliseconds connectTimeout)
{
    // A client of its own for each attempt, closed with it: nothing is shared with the
    // peer clients and no kept-alive connection survives the probe.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(ownInfoUrl(port, fingerprint));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    std::unique_ptr<QNetworkReply> reply(manager->get(request));
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::sslErrors, raw,
        [raw](const QList<QSslError> &errors) { raw->ignoreSslErrors(errors); });
    // Only opening the connection is limited: once the TLS session stands, the answer of
    // this device's own server is waited for however busy the machine is.
    QTimer connectLimit;
    connectLimit.setSingleShot(true);
    bool connectTimedOut = false;
    QObject::connect(&connectLimit, &QTimer::timeout, raw, [raw, &connectTimedOut] {
        connectTimedOut = true;
        raw->abort();
    });
    QObject::connect(raw, &QNetworkReply::encrypted, &connectLimit, &QTimer::stop);
    connectLimit.start(connectTimeout);
    co_await raw;
    // An aborted reply finishes inside its own abort(), called from the timer: go on from the
    // event loop, so that the reply and the timer are not freed (when this frame ends) while
    // that abort and the timer's signal still run in them.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    connectLimit.stop();
    if (connectTimedOut) {
        throw std::runtime_error(QStringLiteral("Connecting to 127.0.0.1:%1 timed out after %2 ms")
                                     .arg(port)
                                     .arg(connectTimeout.count())
                                     .toStdString());
    }
    reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        co_return status.toInt();
    throw std::runtime_error(reply->errorString().toStdString());
}

QCoro::Task<> waitUntilReady(QString fingerprint, quint16 port)
{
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
        if (attempt == kReadinessAttempts)
            break;
        co_await QCoro::sleepFor(kReadinessRetryDelay);
    }
    throw ServerNotReadyError(QStringLiteral("HTTPS server did not become ready: ") + lastError,
        ownInfoUrl(port, fingerprint).toString());
}

} // namespace parcelo
