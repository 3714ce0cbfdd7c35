#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <stdexcept>

namespace parcelo {

// The server did not answer its own readiness request in time.
class ServerNotReadyError : public std::runtime_error
{
public:
    ServerNotReadyError(const QString &message, const QString &url);
    QString url() const { return m_url; }

private:
    QString m_url;
};

// The attempts bound the wait: each may take up to the connect limit to open its
// connection (TCP and TLS), then waits for the answer as long as it takes.
inline constexpr int kReadinessAttempts = 20;
inline constexpr std::chrono::milliseconds kReadinessConnectTimeout {500};
inline constexpr std::chrono::milliseconds kReadinessRetryDelay {50};

// One GET of https://127.0.0.1:<port>/velkor/remote/info?deviceId=<fingerprint>, on a
// client of its own that accepts any certificate; gives the answer's status. Only opening
// the connection is limited (connectTimeout). Throws std::runtime_error on a refused
// connection, a TLS failure or the connect time-out.
QCoro::Task<int> fetchOwnInfoStatus(
    quint16 port, QString fingerprint, std::chrono::milliseconds connectTimeout);

// Waits until this device's server on the loopback address answers 412 "Self-discovered"
// to its own fingerprint; throws ServerNotReadyError after kReadinessAttempts failures.
QCoro::Task<> waitUntilReady(QString fingerprint, quint16 port);

} // namespace parcelo
