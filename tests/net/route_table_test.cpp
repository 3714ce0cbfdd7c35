// The route table and the routes this layer answers itself (info, hello, show), driven
// through the router with requests built in memory: the check order of each route, the
// network-log lines, what reaches the registry, and the shared request helpers.
#include "core/log/networklogservice.h"
#include "fakeclock.h"
#include "net/server/forwardingroutehandler.h"
#include "net/server/peerregistry.h"
#include "net/server/peerroutes.h"
#include "net/server/requesthelpers.h"
#include "net/server/showtoken.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace parcelo;
using namespace std::chrono;

namespace {

// The fixture gives this digest to the server as its own. It holds lower-case letters, so the
// upper-case variants built from it in the info tests really are different strings.
const QString kOwnFingerprint = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
const QString kPeerFingerprint = QStringLiteral("aaaaaaaaaabbbbbbbbbbccccccccccdddddddddd");
const QString kPeerIp = QStringLiteral("10.1.2.3");

// Answers from plain fields and records what the routes ask for, so a test can set up the answer
// first and compare the recorded calls afterwards. Its coroutines have no suspension point, so
// each one is finished by the time the call returns.
class FakeRegistry : public PeerRegistry
{
public:
    bool discoverable = true;
    QHash<QString, Device> devices;
    // Left empty, a probe reports that nobody answered, and the route then has no device to
    // register.
    std::optional<Device> probeAnswer;
    // One entry per probe, in the order address, port, expected fingerprint; the announce test
    // reads the second and third by index.
    QList<std::tuple<QString, int, std::optional<QString>>> probes;
    QList<Device> registered;
    QList<QStringList> addressUpdates;

    bool isDiscoverable() const override { return discoverable; }
    std::optional<Device> deviceAt(const QString &ip) const override
    {
        // The lookup comes first because QHash::value() returns a default-built Device for a
        // missing key, which would look like a known device with empty fields.
        if (!devices.contains(ip))
            return std::nullopt;
        return devices.value(ip);
    }
    QCoro::Task<std::optional<Device>> probeAddress(
        QString ip, int port, std::optional<QString> fp) override
    {
        probes.append({ip, port, fp});
        co_return probeAnswer;
    }
    void registerDevice(Device device) override { registered.append(device); }
    QCoro::Task<> updatePairedAddress(
        QString fingerprint, QString alias, QString ip, int port) override
    {
        // The port is turned into text so that the four arguments fit one string list and a test
        // can compare the whole call at once.
        addressUpdates.append({fingerprint, alias, ip, QString::number(port)});
        co_return;
    }
};

class FakeWindow : public AppWindowPresenter
{
public:
    int shown = 0;
    void showAppWindow() override { ++shown; }
};

// Overrides just pair and upload. The pair entry includes the alias, which shows that the server
// details given at installation arrive at the handler along with the request.
class RecordingReceiveHandler : public ReceiveRouteHandler
{
public:
    QStringList calls;
    QCoro::Task<HttpResponse> handlePair(HttpRequestPtr, ServerRouteInfo s) override
    {
        calls << QStringLiteral("pair:") + s.alias;
        co_return jsonResponse(200);
    }
    QCoro::Task<HttpResponse> handleUpload(HttpRequestPtr, ServerRouteInfo) override
    {
        calls << QStringLiteral("upload");
        co_return jsonResponse(200);
    }
};

// Member order matters here: routes takes pointers to the log, registry, window, forwarder and
// clock, so those stand above it, are built first and are destroyed last. The forwarder's lambda
// also captures this, so a copied fixture would still refer to the original.
struct Fixture
{
    test::FakeClock clock;
    NetworkLogService log;
    FakeRegistry registry;
    FakeWindow window;
    ReceiveRouteHandler *receive = nullptr; // the receiving side, once a test gives one
    // The lambda reads the receive pointer when it is called, not when the fixture is built, so a
    // handler set after the routes were installed still takes effect.
    ForwardingRouteHandler forward {[this] { return receive; }};
    PeerRoutes routes {
        PeerRoutes::Collaborators {DeviceInfo {DeviceType::mac, QStringLiteral("macOS")}, &log,
            &registry, &window, &forward, &clock}};
    // The port 41284 comes back in two places: in the info answer, and as the port assumed for a
    // caller that announces itself without giving one.
    ServerRouteInfo server {QStringLiteral("Desk"), kOwnFingerprint, 41284};
    std::shared_ptr<Router> router = routes.installRoutes(server);

    // Sends one request through the router without a socket. By default it comes from the peer's
    // address, presents no certificate and declares the real size of its body.
    HttpResponse call(const QByteArray &method, const QByteArray &target,
        const QByteArray &body = {}, const QString &ip = QStringLiteral("10.1.2.3"),
        std::optional<QString> certificate = std::nullopt, std::optional<quint64> declared = {})
    {
        auto request = std::make_shared<HttpRequest>();
        request->method = method;
        request->setTarget(target);
        request->remoteAddress = QHostAddress(ip);
        request->peerCertificateFingerprint = certificate;
        request->body = std::make_unique<RequestBody>(
            declared ? declared : std::optional<quint64>(body.size()));
        request->body->append(body);
        // The body is complete before dispatch, so a route that reads it does not depend on data
        // arriving later.
        request->body->finish();
        return test::runTask(router->dispatch(request));
    }
    QStringList logLines() const
    {
        QStringList lines;
        for (const LogEntry &e : *log.state())
            lines << e.log;
        return lines;
    }
};

// Builds a hello that passes the route's checks when sent with the peer's certificate; each
// argument spoils one field for one check. Without a port the key is still written, with the value
// null, so that case covers a null port and not a missing key.
QByteArray helloBody(const QString &fingerprint = kPeerFingerprint, const char *version = "F10",
    std::optional<int> port = 53317)
{
    Json json = {{"alias", "Phone"}, {"deviceModel", "Pixel"}, {"deviceType", "android"},
        {"fingerprint", toUtf8String(fingerprint)}, {"version", version}};
    json["port"] = port ? Json(*port) : Json(nullptr);
    return QByteArray::fromStdString(json.dump());
}

// Pins both the set of routes and their order. The second half shows that a known path with the
// wrong method gets the same plain-text 404 as an unknown path, not a 405, and that a trailing
// slash makes a path unknown.
TEST(RouteTable, EightRoutesInTableOrder)
{
    Fixture f;
    QStringList table;
    for (const Route &r : f.router->routes())
        table << QString::fromLatin1(r.method + ' ' + r.path);
    EXPECT_EQ(table,
        QStringList({"GET /velkor/remote/info", "POST /velkor/remote/hello",
            "POST /velkor/remote/pair", "POST /velkor/remote/notify",
            "POST /velkor/remote/pre-upload", "POST /velkor/remote/upload",
            "POST /velkor/remote/cancel", "POST /velkor/remote/show"}));
    for (const auto &[method, path] :
        {std::pair {"POST", "/velkor/remote/info"}, {"GET", "/velkor/remote/hello"},
            {"GET", "/velkor/remote/pair"}, {"POST", "/velkor/remote/info/"}}) {
        const HttpResponse r = f.call(method, path);
        EXPECT_EQ(r.status, 404) << method << path;
        EXPECT_EQ(r.body, "Route not found");
        EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
    }
}

// Without a handler the five receiving routes still exist: they answer 404 with a JSON message,
// unlike the plain text of an unmatched route.
TEST(RouteTable, ReceivingRoutesGoToTheHandlerOrAnswerNotAvailableWithoutOne)
{
    Fixture f;
    for (const char *path : {"/velkor/remote/pair", "/velkor/remote/pre-upload",
             "/velkor/remote/upload", "/velkor/remote/cancel", "/velkor/remote/notify"}) {
        const HttpResponse r = f.call("POST", path, "{}");
        EXPECT_EQ(r.status, 404) << path;
        EXPECT_EQ(r.body, R"({"message":"Not available"})");
    }
    RecordingReceiveHandler handler;
    // Set on the same router that has just refused five requests, so the missing handler must not
    // have been remembered.
    f.receive = &handler;
    EXPECT_EQ(f.call("POST", "/velkor/remote/pair", "{}").status, 200);
    // The query string takes no part in matching the path.
    EXPECT_EQ(f.call("POST", "/velkor/remote/upload?x=1", "data").status, 200);
    EXPECT_EQ(handler.calls, QStringList({"pair:Desk", "upload"}));
}

// Cases that would fail two checks at once fix their order: the own fingerprint on a hidden server
// gets 412 and not 404, so the self check has to run before the discoverable check.
TEST(InfoRoute, AnswersInCheckOrder)
{
    struct Case
    {
        const char *name;
        QByteArray target;
        bool discoverable;
        int status;
        QByteArray body;
    };
    const QByteArray own = "/velkor/remote/info?deviceId=" + kOwnFingerprint.toLatin1();
    // For the second case the whole target is put in upper case and the path and parameter name
    // are then restored, which leaves just the fingerprint changed. It gets 200, so this check
    // compares letter case exactly.
    const std::vector<Case> cases = {
        {"own fingerprint, even when hidden", own, false, 412, R"({"message":"Self-discovered"})"},
        {"own fingerprint in upper case is another device",
            own.toUpper().replace("/VELKOR/REMOTE/INFO?DEVICEID", "/velkor/remote/info?deviceId"),
            true, 200, ""},
        {"not discoverable", "/velkor/remote/info?deviceId=abc", false, 404,
            R"({"message":"Not available"})"},
        {"plain", "/velkor/remote/info", true, 200, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case gives each one a full rate limit and an empty registry and log.
        Fixture f;
        f.registry.discoverable = c.discoverable;
        const HttpResponse r = f.call("GET", c.target);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.contentType, "application/json");
        // The successful answer is compared as a whole, key order included. It is built here from
        // the own fingerprint, so the body field stays empty in those cases.
        if (c.status == 200)
            EXPECT_EQ(r.body,
                R"({"alias":"Desk","deviceModel":"macOS","deviceType":"mac","fingerprint":")"
                    + kOwnFingerprint.toLatin1() + R"(","port":41284,"version":"F10"})");
        else
            EXPECT_EQ(r.body, c.body);
    }
}

// The limit is 60 requests per address with one token back per second. The 61st request carries
// the own fingerprint, so its 429 in place of 412 proves that the limit is checked before anything
// else about the caller.
TEST(InfoRoute, LimitComesFirstAndRefillsPerSecond)
{
    Fixture f;
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(f.call("GET", "/velkor/remote/info").status, 200) << i;
    const QByteArray self = "/velkor/remote/info?deviceId=" + kOwnFingerprint.toLatin1();
    const HttpResponse limited = f.call("GET", self);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.body, R"({"message":"Too many requests"})");
    // The same self request from a fresh address reaches the self check and gets 412, so the 429
    // above came from the first address's empty bucket.
    EXPECT_EQ(f.call("GET", self, {}, QStringLiteral("10.9.9.9")).status, 412)
        << "other address, own bucket";
    // One second at 60 per 60 s returns exactly one token: the next call passes and the one after
    // it is refused again.
    f.clock.advance(seconds(1));
    EXPECT_EQ(f.call("GET", "/velkor/remote/info").status, 200);
    EXPECT_EQ(f.call("GET", "/velkor/remote/info").status, 429);
    // Sent from the address whose info bucket has just run empty, so a limit shared with hello
    // would show up here as 429.
    EXPECT_EQ(
        f.call("POST", "/velkor/remote/hello", helloBody(), kPeerIp, kPeerFingerprint).status, 200)
        << "hello has no limit";
}

// The port is logged as the caller wrote it but probed only when it lies in 1 to 65535; a missing
// port falls back to the server's own. A bad port does not change the answer, which stays 200.
TEST(InfoRoute, AnnounceLogsTheCallerAndProbesItBack)
{
    struct Case
    {
        QByteArray query;
        QString logLine; // empty: nothing logged
        std::optional<int> probedPort;
    };
    // 4294967337 is 2^32 + 41, so a conversion that wrapped at 32 bits would give the valid port
    // 41 and set off a probe. An announce parameter with an empty value counts as an announcement
    // too.
    const std::vector<Case> cases = {
        {"", {}, std::nullopt},
        {"announce=true&port=53317", "[TCP] Received /INFO from 10.1.2.3:53317", 53317},
        {"announce=true", "[TCP] Received /INFO from 10.1.2.3:41284", 41284},
        {"announce=", "[TCP] Received /INFO from 10.1.2.3:41284", 41284},
        {"announce=true&port=abc", "[TCP] Received /INFO from 10.1.2.3:invalid", std::nullopt},
        {"announce=true&port=70000", "[TCP] Received /INFO from 10.1.2.3:70000", std::nullopt},
        {"announce=true&port=0", "[TCP] Received /INFO from 10.1.2.3:0", std::nullopt},
        {"announce=true&port=4294967337", "[TCP] Received /INFO from 10.1.2.3:4294967337",
            std::nullopt}, // past 32 bits: logged as sent, never wrapped into a port
        {"announce=true&port=-53317", "[TCP] Received /INFO from 10.1.2.3:-53317", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.constData());
        Fixture f;
        // Without an answer set here the probe would find nobody, and the wait for a registered
        // device further down would fail.
        f.registry.probeAnswer = Device {
            kPeerIp, 53317, kPeerFingerprint, QStringLiteral("Phone"), {}, DeviceType::android};
        EXPECT_EQ(
            f.call("GET",
                 "/velkor/remote/info?deviceId=" + kPeerFingerprint.toLatin1() + "&" + c.query)
                .status,
            200);
        EXPECT_EQ(f.logLines(), c.logLine.isEmpty() ? QStringList() : QStringList {c.logLine});
        if (c.probedPort) {
            // Stops the test at a wrong count, since the next lines index the first probe.
            ASSERT_EQ(f.registry.probes.size(), 1);
            EXPECT_EQ(std::get<1>(f.registry.probes[0]), *c.probedPort);
            EXPECT_EQ(std::get<2>(f.registry.probes[0]), kPeerFingerprint);
            // Polls because the caller may be registered after its response has gone out; the test
            // demands only that it happens, not that it happens first.
            ASSERT_TRUE(test::waitUntil([&] { return f.registry.registered.size() == 1; }));
        } else {
            EXPECT_TRUE(f.registry.probes.isEmpty());
        }
    }
}

// The known device is stored with its fingerprint in upper case while the request sends lower
// case, and no probe follows. So this comparison ignores case, unlike the self check of the same
// route.
TEST(InfoRoute, ProbeBackSkipsACallerAlreadyKnownAtThatAddressAndPort)
{
    Fixture f;
    f.registry.devices.insert(kPeerIp,
        Device {kPeerIp, 53317, kPeerFingerprint.toUpper(), QStringLiteral("Phone"), {},
            DeviceType::android});
    f.call("GET",
        "/velkor/remote/info?announce=true&port=53317&deviceId=" + kPeerFingerprint.toLatin1());
    // Without a deviceId, the address and port alone are enough to count as known.
    f.call("GET", "/velkor/remote/info?announce=true&port=53317");
    EXPECT_TRUE(f.registry.probes.isEmpty());
    // The probe answer is empty, so this probe changes nothing in the registry and the next
    // request meets the same stored device.
    f.call("GET", "/velkor/remote/info?announce=true&port=53318");
    f.call("GET", "/velkor/remote/info?announce=true&port=53317&deviceId=ffff");
    EXPECT_EQ(f.registry.probes.size(), 2) << "another port, or another fingerprint at that port";
}

// The checks run in the order of the table: size, JSON shape, certificate, self, version,
// discoverable, port. Moving one changes which status a request with two faults gets; a hidden
// server asked with port 0 must answer 404, not 400.
TEST(HelloRoute, AnswersInCheckOrder)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        std::optional<QString> certificate;
        bool discoverable;
        int status;
        QByteArray answer; // empty: the own RegisterDto
    };
    // The alias alone has 65536 bytes and the JSON around it adds 12, so the body is 65548 bytes
    // long. It is valid JSON, which leaves its size as the only reason to refuse it.
    const QByteArray tooLarge = R"({"alias":")" + QByteArray(65536, 'x') + R"("})";
    // The own-fingerprint case also presents the own certificate; otherwise the certificate check
    // would stop it with 400 before the self check. F99 passes and G1 does not, so later F
    // versions are accepted. The last case shows that the digest is matched without regard to
    // letter case.
    const std::vector<Case> cases = {
        {"body over 64 KiB", tooLarge, kPeerFingerprint, true, 413,
            R"({"message":"Request body too large"})"},
        {"not JSON", "{nope", kPeerFingerprint, true, 400,
            R"({"message":"Request body malformed"})"},
        {"not an object", "[1,2]", kPeerFingerprint, true, 400,
            R"({"message":"Request body malformed"})"},
        {"no fingerprint", R"({"alias":"a","version":"F10","port":1})", kPeerFingerprint, true, 400,
            R"({"message":"Request body malformed"})"},
        {"claims a certificate it did not present", helloBody(),
            QStringLiteral("1111111111111111111111111111111111111111"), true, 400,
            R"({"message":"Request body malformed"})"},
        {"presented no certificate", helloBody(), std::nullopt, true, 400,
            R"({"message":"Request body malformed"})"},
        {"own fingerprint", helloBody(kOwnFingerprint), kOwnFingerprint, true, 412,
            R"({"message":"Self-discovered"})"},
        {"version without F", helloBody(kPeerFingerprint, "G1"), kPeerFingerprint, true, 405,
            R"({"message":"Not allowed"})"},
        {"not discoverable before the port check", helloBody(kPeerFingerprint, "F10", 0),
            kPeerFingerprint, false, 404, R"({"message":"Not available"})"},
        {"port 0", helloBody(kPeerFingerprint, "F10", 0), kPeerFingerprint, true, 400,
            R"({"message":"Sender port is invalid"})"},
        {"port 65536", helloBody(kPeerFingerprint, "F10", 65536), kPeerFingerprint, true, 400,
            R"({"message":"Sender port is invalid"})"},
        {"no port", helloBody(kPeerFingerprint, "F10", std::nullopt), kPeerFingerprint, true, 400,
            R"({"message":"Sender port is invalid"})"},
        {"later version", helloBody(kPeerFingerprint, "F99"), kPeerFingerprint, true, 200, ""},
        {"certificate digest in upper case", helloBody(), kPeerFingerprint.toUpper(), true, 200,
            ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.registry.discoverable = c.discoverable;
        const HttpResponse r
            = f.call("POST", "/velkor/remote/hello", c.body, kPeerIp, c.certificate);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 200) {
            // Compares only the start of the answer; the info test covers the full text of the
            // same fields.
            EXPECT_TRUE(
                r.body.startsWith(R"({"alias":"Desk","deviceModel":"macOS","deviceType":"mac")"))
                << r.body.constData();
            EXPECT_EQ(f.registry.registered.size(), 1);
        } else {
            // A refused hello must leave no trace: no device registered and no log line, whichever
            // check turned it down.
            EXPECT_EQ(r.body, c.answer);
            EXPECT_TRUE(f.registry.registered.isEmpty());
            EXPECT_TRUE(f.logLines().isEmpty());
        }
    }
}

TEST(HelloRoute, RegistersTheCallerAtItsTcpAddressAndUpdatesThePairedDevice)
{
    Fixture f;
    QByteArray body = helloBody();
    // In the raw string the \n is a backslash and a letter, which the JSON parser turns into a
    // real line break in the alias. The added ip field claims another address, which the route
    // must ignore in favour of the one the connection came from.
    body.replace(R"("alias":"Phone")", R"("alias":"Pho\nne","ip":"192.168.9.9")");
    ASSERT_EQ(f.call("POST", "/velkor/remote/hello", body, kPeerIp, kPeerFingerprint).status, 200);
    ASSERT_EQ(f.registry.registered.size(), 1);
    const Device &d = f.registry.registered[0];
    EXPECT_EQ(d.ip, kPeerIp);
    EXPECT_EQ(d.port, 53317);
    EXPECT_EQ(d.fingerprint, kPeerFingerprint);
    EXPECT_EQ(d.deviceType, DeviceType::android);
    // The paired device receives the alias with its real line break; escaping is applied only to
    // the text that goes into the log.
    EXPECT_EQ(f.registry.addressUpdates,
        QList<QStringList>(
            {{kPeerFingerprint, QStringLiteral("Pho\nne"), kPeerIp, QStringLiteral("53317")}}));
    // The peer's alias reaches the log escaped: one line, no raw line break.
    ASSERT_EQ(f.logLines().size(), 1);
    // The prefix ends before the escaped character, so the test does not depend on how the line
    // break is written out.
    EXPECT_TRUE(f.logLines()[0].startsWith(QStringLiteral("[TCP] Received /HELLO from Pho")));
    EXPECT_TRUE(f.logLines()[0].endsWith(QStringLiteral(", 10.1.2.3:53317")));
    EXPECT_FALSE(f.logLines()[0].contains(u'\n'));
}

// The bytes ff and fe cannot occur in UTF-8. Such a body does not get the JSON 400 of malformed
// input but the router's plain-text 500.
TEST(HelloRoute, BodyThatIsNotUtf8GetsTheGeneric500)
{
    Fixture f;
    const HttpResponse r = f.call(
        "POST", "/velkor/remote/hello", "{\"alias\":\"\xff\xfe\"}", kPeerIp, kPeerFingerprint);
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
}

// Both conditions must hold: the exact token, letter case included, and a loopback address, for
// which the whole 127.x.x.x range counts. Each answer has the same empty object as its body, so a
// refusal does not tell which condition failed.
TEST(ShowRoute, OnlyTheTokenFromThisComputerRaisesTheWindow)
{
    struct Case
    {
        QByteArray query;
        QString ip;
        int status;
    };
    // Copied with an explicit length, so nothing depends on a terminating zero after the token.
    const QByteArray token = QByteArray(kShowToken.data(), kShowToken.size());
    const std::vector<Case> cases = {
        {"?token=" + token, QStringLiteral("127.0.0.1"), 200},
        {"?token=" + token, QStringLiteral("127.8.9.10"), 200},
        {"?token=" + token, QStringLiteral("10.1.2.3"), 403},
        {"?token=wrong", QStringLiteral("127.0.0.1"), 403},
        {"?token=" + token.toLower(), QStringLiteral("127.0.0.1"), 403},
        {"", QStringLiteral("127.0.0.1"), 403},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.constData() + (" from " + c.ip.toStdString()));
        Fixture f;
        const HttpResponse r = f.call("POST", "/velkor/remote/show" + c.query, {}, c.ip);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, "{}");
        EXPECT_EQ(f.window.shown, c.status == 200 ? 1 : 0);
    }
}

// A message takes the place of the given body: the last case passes both, and only the message
// comes out. A code follows the message, and with neither body nor message the answer is an empty
// object.
TEST(RequestHelpers, JsonResponseForms)
{
    // The keys are deliberately out of alphabetical order, so the expected text fails if the JSON
    // type sorts them.
    const Json map = {{"b", 1}, {"a", 2}};
    struct Case
    {
        HttpResponse response;
        QByteArray body;
    };
    const std::vector<Case> cases = {
        {jsonResponse(404, std::nullopt, QStringLiteral("Not available")),
            R"({"message":"Not available"})"},
        {jsonResponse(403), "{}"},
        {jsonResponse(400, std::nullopt, QStringLiteral("Bad"), QStringLiteral("BAD_REQUEST")),
            R"({"message":"Bad","code":"BAD_REQUEST"})"},
        {jsonResponse(200, map), R"({"b":1,"a":2})"},
        {jsonResponse(500, map, QStringLiteral("m")), R"({"message":"m"})"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.response.body, c.body);
        EXPECT_EQ(c.response.contentType, "application/json");
    }
}

// The cap is inclusive: 65536 bytes are returned and 65537 are refused. Without a declared length
// the excess shows only while reading, whereas a declared length over the cap is refused up front.
TEST(RequestHelpers, SmallBodyCap)
{
    auto requestWith = [](const QByteArray &bytes, std::optional<quint64> declared) {
        auto request = std::make_shared<HttpRequest>();
        request->body = std::make_unique<RequestBody>(declared);
        request->body->append(bytes);
        request->body->finish();
        return request;
    };
    const QByteArray exact(65536, 'a');
    EXPECT_EQ(
        test::runTask(readSmallBody(requestWith(exact, exact.size()))), QString::fromLatin1(exact));
    EXPECT_EQ(test::runTask(readSmallBody(requestWith(exact + 'a', std::nullopt))), std::nullopt);
    // Only 4 bytes are present, so the declared 65537 is the one possible reason for the refusal.
    auto declaredOnly = requestWith("tiny", 65537);
    EXPECT_EQ(test::runTask(readSmallBody(declaredOnly)), std::nullopt);
    EXPECT_FALSE(declaredOnly->body->wasReadRequested())
        << "a declared length over the cap is not read";
}

// A socket that serves both IP versions reports an IPv4 peer in the ::ffff: form. The helper
// reduces it to the dotted form, so one peer does not appear under two different addresses.
TEST(RequestHelpers, RemoteIpIsDottedIpv4EvenForMappedAddresses)
{
    HttpRequest request;
    request.remoteAddress = QHostAddress(QStringLiteral("::ffff:192.168.1.7"));
    EXPECT_EQ(remoteIp(request), QStringLiteral("192.168.1.7"));
}

} // namespace
