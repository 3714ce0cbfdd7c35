#pragma once

#include "core/records/device.h"
#include "core/records/deviceinfo.h"
#include "core/records/registerdto.h"
#include "net/discovery/discoverycontext.h"
#include "net/http/peerhttpclient.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace parcelo {

class NetworkLogService;

// The client side of the two requests that confirm a peer: GET /info (describe yourself)
// and POST /hello (here is who I am, describe yourself). An answer is trusted only when its
// fingerprint is the expected one (when one is known) and equals the fingerprint of the
// certificate that the connection presented.
class DiscoveryClient
{
public:
    DiscoveryClient(PeerHttpClient &quickClient, DeviceInfo deviceInfo, QString ownFingerprint,
        const DiscoveryContext &context, NetworkLogService &networkLog);

    // The peer at ip:port as a device, or nothing after any failure. With announce the peer
    // is asked to probe this device back. Never throws.
    QCoro::Task<std::optional<Device>> fetchInfo(
        bool announce, QString ip, int port, std::optional<QString> expectedFingerprint);

    // Tells the peer at ip:port about this device and returns the peer as a device, or
    // nothing after any failure. Never throws.
    QCoro::Task<std::optional<Device>> hello(
        std::optional<QString> expectedFingerprint, QString ip, int port);

    // False (with a network-log line) when a certificate seen at ip:port has another
    // fingerprint than the claimed one. The connection's own fingerprint, when given, is
    // the one compared; otherwise the last one recorded for the address.
    bool checkObservedFingerprint(const QString &ip, int port, const QString &claimedFingerprint,
        const QString &connectionFingerprint = {}) const;

    // This device's self-description, as sent in every HELLO.
    RegisterDto ownRegisterDto() const;

    const QString &ownFingerprint() const { return m_ownFingerprint; }

private:
    // What a request needs after its answer arrived. Copied before waiting, because this
    // client may be rebuilt (and destroyed) while a request runs; the log and the pins
    // live for the whole run.
    struct Checks
    {
        NetworkLogService *networkLog;
        std::shared_ptr<PeerFingerprintCache> pins;
    };
    static bool checkObserved(const Checks &checks, const QString &ip, int port,
        const QString &claimedFingerprint, const QString &connectionFingerprint);
    // The peer's answer as a device after the fingerprint checks, or nothing.
    static std::optional<Device> acceptAnswer(const Checks &checks, const RegisterDto &dto,
        const QString &ip, int port, const std::optional<QString> &expected,
        const QString &connectionFingerprint);
    Checks checks() const { return {&m_networkLog, m_quickClient.pins()}; }

    PeerHttpClient &m_quickClient;
    DeviceInfo m_deviceInfo;
    QString m_ownFingerprint;
    const DiscoveryContext &m_context;
    NetworkLogService &m_networkLog;
};

} // namespace parcelo
