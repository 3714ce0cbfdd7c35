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

inline constexpr int kReadinessAttempts = 20;
inline constexpr std::chrono::milliseconds kReadinessConnectTimeout {500};
inline constexpr std::chrono::milliseconds kReadinessRetryDelay {50};
// However the attempts go, the start does not wait longer than this for its own server.
inline constexpr std::chrono::milliseconds kReadinessDeadline {2000};

// One GET of https://127.0.0.1:<port>/velkor/remote/info?deviceId=<fingerprint>,
// accepting any certificate; gives the answer's status. Throws std::runtime_error on a
// refused connection, a TLS failure or the time-out.
QCoro::Task<int> fetchOwnInfoStatus(
    quint16 port, QString fingerprint, std::chrono::milliseconds timeout);

// Waits until this device's server on the loopback address answers 412 "Self-discovered"
// to its own fingerprint; throws ServerNotReadyError after the attempts or the deadline.
QCoro::Task<> waitUntilReady(QString fingerprint, quint16 port);

} // namespace parcelo
