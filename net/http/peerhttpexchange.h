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
#include <memory>

class QNetworkReply;

namespace parcelo {

// Watches one reply of a peer client: runs its connect, send and receive phase timers,
// decides on its certificate, caps its answer and turns the outcome into a PeerHttpResult.
// Any time-out, refusal, cap or cancellation aborts the reply.
class PeerHttpExchange : public QObject
{
public:
    PeerHttpExchange(QNetworkReply *reply, const PeerHttpClientOptions &options,
        std::shared_ptr<PeerFingerprintCache> pins, const PeerHttpRequest &request,
        qint64 bodyLength);

    // Called once the reply has finished.
    PeerHttpResult result();

private:
    void onSslErrors(const QList<QSslError> &errors);
    void onHeaders();
    void onUploadProgress(qint64 sent, qint64 total);
    void readAvailable();
    void markConnected();
    void markSent();
    void fail(PeerHttpFailure failure, const QString &text);
    bool certificateAllowed(const QSslCertificate &certificate, QString *reason);

    QPointer<QNetworkReply> m_reply;
    qint64 m_bodyLength = 0;
    qint64 m_maxAnswerBytes = 0;
    bool m_answerAsText = false;
    PeerHttpClientOptions m_options;
    std::shared_ptr<PeerFingerprintCache> m_pins;
    std::optional<QString> m_expectedFingerprint;
    std::function<void(qint64, qint64)> m_onSendProgress;
    QString m_host;
    int m_port = 0;

    PhaseTimer m_connectTimer;
    PhaseTimer m_sendTimer;
    PhaseTimer m_receiveTimer;
    bool m_connected = false;
    bool m_sent = false;
    bool m_finished = false;

    QByteArray m_body;
    QString m_peerFingerprint;
    PeerHttpFailure m_failure = PeerHttpFailure::None;
    QString m_failureText;
};

} // namespace parcelo
