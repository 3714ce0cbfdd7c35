#pragma once

#include "net/http/peerfingerprintcache.h"
#include "net/http/peerhttpclientoptions.h"
#include "net/http/peerhttprequest.h"
#include "net/http/peerhttpresult.h"

#include <QCoro/QCoroTask>
#include <QSslConfiguration>
#include <memory>

class QNetworkAccessManager;

namespace parcelo {
class PeerUploadClient;
}

namespace parcelo {

// An HTTPS client for peer requests. Trusts no certificate authority: every certificate
// goes through the fingerprint cache, and every answer is checked against the certificate
// of the connection that carried it. Streamed bodies (file uploads) go through our own
// client on QSslSocket. Must outlive the requests it runs.
class PeerHttpClient
{
public:
    PeerHttpClient(PeerHttpClientOptions options, QSslConfiguration tls,
        std::shared_ptr<PeerFingerprintCache> pins);
    ~PeerHttpClient();
    PeerHttpClient(const PeerHttpClient &) = delete;
    PeerHttpClient &operator=(const PeerHttpClient &) = delete;

    // Never throws; every failure comes back in the result.
    QCoro::Task<PeerHttpResult> send(PeerHttpRequest request);

    const PeerHttpClientOptions &options() const { return m_options; }
    const std::shared_ptr<PeerFingerprintCache> &pins() const { return m_pins; }

private:
    QNetworkAccessManager *manager();

    PeerHttpClientOptions m_options;
    QSslConfiguration m_tls;
    std::shared_ptr<PeerFingerprintCache> m_pins;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<PeerUploadClient> m_uploads;
};

} // namespace parcelo
