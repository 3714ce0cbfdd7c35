/*
 * Sends the info and hello requests to a peer and turns an acceptable answer into a Device. Both
 * follow the same path: build the request, wait for the client, parse the body, then run
 * acceptAnswer on the result. Everything needed after the wait is copied into the coroutine
 * beforehand, and the checks are static, so that they work without this object. Failures come back
 * as an empty result instead of an exception.
 */
#include "net/discovery/discoveryclient.h"

#include "core/json/json.h"
#include "core/log/logger.h"
#include "core/log/networklogservice.h"
#include "core/records/apiroute.h"
#include "core/security/fingerprint.h"
#include "net/http/requesterrordescription.h"

#include <exception>

namespace parcelo {

using namespace Qt::StringLiterals;

namespace {

QString address(const QString &ip, int port)
{
    return ip + u':' + QString::number(port);
}

// The answer body as a self-description, or nothing when it does not map to one.
std::optional<RegisterDto> registerDtoOf(const Json &body, QString *error)
{
    // An unfit body makes fromJson throw. Catching it here turns a malformed answer into an
    // ordinary failure, which the two request coroutines need in order not to throw. The error
    // text is written only in that case.
    try {
        return RegisterDto::fromJson(body);
    } catch (const std::exception &e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

} // namespace

DiscoveryClient::DiscoveryClient(PeerHttpClient &quickClient, DeviceInfo deviceInfo,
    QString ownFingerprint, const DiscoveryContext &context, NetworkLogService &networkLog)
    : m_quickClient(quickClient)
    , m_deviceInfo(std::move(deviceInfo))
    , m_ownFingerprint(std::move(ownFingerprint))
    , m_context(context)
    , m_networkLog(networkLog)
{
}

RegisterDto DiscoveryClient::ownRegisterDto() const
{
    // A running server's own alias and port win over the settings, because the settings may have
    // been edited since it was started.
    const std::optional<RunningServerInfo> server = m_context.runningServer();
    // The parcelo:: prefix is needed: inside the class the plain name finds this member and hides
    // the free function.
    return parcelo::ownRegisterDto(server ? server->alias : m_context.deviceNameSetting(),
        server ? server->port : m_context.portSetting(), m_ownFingerprint, m_deviceInfo);
}

bool DiscoveryClient::checkObservedFingerprint(const QString &ip, int port,
    const QString &claimedFingerprint, const QString &connectionFingerprint) const
{
    return checkObserved(checks(), ip, port, claimedFingerprint, connectionFingerprint);
}

bool DiscoveryClient::checkObserved(const Checks &checks, const QString &ip, int port,
    const QString &claimedFingerprint, const QString &connectionFingerprint)
{
    // The certificate of the connection that carried the answer is the one that counts; the
    // shared record of the address may already hold what another connection showed.
    std::optional<QString> observed = connectionFingerprint.isEmpty()
        ? checks.pins->observedFor(ip, port)
        : std::optional<QString>(connectionFingerprint);
    if (!observed || sameFingerprint(*observed, claimedFingerprint))
        return true;
    // The claimed fingerprint is text sent by the peer, so it is escaped before it enters the log.
    checks.networkLog->addLog(u"[TCP] Certificate fingerprint mismatch from "_s + ip
        + u": expected DTO "_s + escapeForLog(claimedFingerprint) + u", observed TLS "_s
        + *observed);
    return false;
}

// The expected fingerprint is compared first, then the certificate's. The device gets the ip and
// port that were contacted, passed in by the caller, next to what the answer says.
std::optional<Device> DiscoveryClient::acceptAnswer(const Checks &checks, const RegisterDto &dto,
    const QString &ip, int port, const std::optional<QString> &expected,
    const QString &connectionFingerprint)
{
    // Without an expectation this test is skipped, and only the certificate check below can reject
    // the answer.
    if (expected && !sameFingerprint(dto.fingerprint, *expected)) {
        checks.networkLog->addLog(u"[TCP] Device fingerprint mismatch from "_s + ip
            + u": expected "_s + escapeForLog(*expected) + u", got "_s
            + escapeForLog(dto.fingerprint));
        return std::nullopt;
    }
    if (!checkObserved(checks, ip, port, dto.fingerprint, connectionFingerprint))
        return std::nullopt;
    return Device::fromRegisterDto(dto, ip, port);
}

QCoro::Task<std::optional<Device>> DiscoveryClient::fetchInfo(
    bool announce, QString ip, int port, std::optional<QString> expected)
{
    // Nothing after the co_await may read a member, since this object can be gone by then. The
    // parameters are taken by value for the same reason: the coroutine then owns them while it is
    // suspended.
    const Checks checks = this->checks();
    PeerHttpClient &client = m_quickClient;

    PeerHttpRequest request;
    request.url = url(ApiRoute::info, ip, port);
    if (expected) {
        checks.pins->expect(*expected, ip, port);
        request.expectedFingerprint = expected;
    }
    request.query.emplace_back(u"deviceId"_s, m_ownFingerprint);
    if (announce) {
        request.query.emplace_back(u"announce"_s, u"true"_s);
        // The port is sent only while a server runs; otherwise the announce goes out without one.
        if (const auto server = m_context.runningServer())
            request.query.emplace_back(u"port"_s, QString::number(server->port));
    }

    const PeerHttpResult result = co_await client.send(std::move(request));
    if (!result.ok())
        co_return std::nullopt;
    QString error;
    // The parse error is dropped here, whereas hello() logs it. The only log lines this method
    // leads to are the mismatch lines of the checks.
    const std::optional<RegisterDto> dto = registerDtoOf(result.body, &error);
    if (!dto)
        co_return std::nullopt;
    co_return acceptAnswer(checks, *dto, ip, port, expected, result.peerFingerprint);
}

QCoro::Task<std::optional<Device>> DiscoveryClient::hello(
    std::optional<QString> expected, QString ip, int port)
{
    const Checks checks = this->checks();
    PeerHttpClient &client = m_quickClient;

    PeerHttpRequest request;
    request.method = PeerHttpMethod::Post;
    request.url = url(ApiRoute::hello, ip, port);
    if (expected) {
        checks.pins->expect(*expected, ip, port);
        request.expectedFingerprint = expected;
    }
    checks.networkLog->addLog(u"[TCP] Sending /HELLO to "_s + address(ip, port));
    // Reads the context and several members, so it has to run before the wait.
    request.jsonBody = ownRegisterDto().toJson();

    const PeerHttpResult result = co_await client.send(std::move(request));
    // Built from the coroutine's own ip and port, so it is still valid here; both failure branches
    // below share it.
    const QString failedLine = u"[TCP] Failed /HELLO to "_s + address(ip, port) + u": "_s;
    if (!result.ok()) {
        checks.networkLog->addLog(failedLine + escapeForLog(describeRequestError(result)));
        co_return std::nullopt;
    }
    QString error;
    const std::optional<RegisterDto> dto = registerDtoOf(result.body, &error);
    if (!dto) {
        checks.networkLog->addLog(failedLine + escapeForLog(error));
        co_return std::nullopt;
    }
    // A fingerprint mismatch is logged by the checks themselves and gets no "Failed /HELLO" line.
    co_return acceptAnswer(checks, *dto, ip, port, expected, result.peerFingerprint);
}

} // namespace parcelo
