// Both sides of the pairing handshake over real TLS on 127.0.0.1: a requester with its own
// client certificate against a running peer server, and the peer's refusals in order.
#include "../net/support/clientfixtures.h"
#include "core/log/networklogservice.h"
#include "core/persistence/preferencesstore.h"
#include "core/records/apiroute.h"
#include "core/records/pairdto.h"
#include "core/security/identity.h"
#include "net/http/createpeerhttpclient.h"
#include "net/server/forwardingroutehandler.h"
#include "net/server/serverservice.h"
#include "testutil.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/pairing/pairingroutehandler.h"
#include "transfer/pairing/pairingservice.h"
#include "transfer/pairing/pairingui.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace parcelo;
using namespace std::chrono_literals;

namespace {

// EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void. A file
// that cannot be opened fails the test with its name and yields empty bytes, and the caller goes
// on with those.
QByteArray readCert(const char *name)
{
    QFile file(QStringLiteral(PARCELO_TEST_DATA "/certs/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Loads a certificate and key that share a base name, so "server" reads server.crt and server.key.
// The stored order is key, certificate, fingerprint. The fingerprint is computed from the whole
// PEM text, while the other two fields keep only what pemBody returns.
StoredSecurityContext certsIdentity(const char *name)
{
    const QString cert = QString::fromLatin1(readCert((std::string(name) + ".crt").c_str()));
    const QString key = QString::fromLatin1(readCert((std::string(name) + ".key").c_str()));
    return StoredSecurityContext {pemBody(key), pemBody(cert), certificateFingerprint(cert)};
}

// Listening on port 0 lets the system pick an unused port. The probe closes its socket when it
// goes out of scope, which frees the number for the server to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// How the fake page ends. The first two answer through the service, closeSilently returns without
// any answer, and hold stays open until the test clears the held flag.
enum class PageAnswer { approve, decline, closeSilently, hold };

// Scripted screens: a test sets the answers beforehand and reads back what was shown. SetUp gives
// only the peer's copy a service pointer. The approve and decline pages dereference it, so it must
// be set before such a page opens.
class FakePairingUi : public PairingUi
{
public:
    bool viewPresent = true;
    bool confirmAnswer = true;
    PageAnswer page = PageAnswer::approve;
    PairingService *service = nullptr;
    QList<TransferNotice> notices;
    QList<FavoriteDevice> pagesShown;
    int windowRaised = 0;
    // Set by the page once it is open and cleared by the test to close it, so it works as a signal
    // in both directions.
    bool held = false;

    bool isViewPresent() const override { return viewPresent; }
    void showNotice(TransferNotice notice) override { notices.append(notice); }
    QCoro::Task<bool> confirmPairingRequest(QString) override { co_return confirmAnswer; }
    void bringWindowForward() override { ++windowRaised; }
    QCoro::Task<> showPairingRequestPage(FavoriteDevice candidate) override
    {
        pagesShown.append(candidate);
        switch (page) {
        case PageAnswer::approve:
            // Awaited, so the page does not return before the approval has run to its end.
            co_await service->approve(candidate);
            break;
        case PageAnswer::decline:
            service->answerPairingRequest(false);
            break;
        case PageAnswer::closeSilently:
            break;
        case PageAnswer::hold:
            held = true;
            // Each sleep hands control back to the event loop, so further requests can be served
            // while the page stays open. Once released, the page returns without answering, so a
            // test that wants an answer must give it through the service first.
            while (held)
                co_await QCoro::sleepFor(10ms);
            break;
        }
    }

    QList<TransferNoticeKind> kinds() const
    {
        QList<TransferNoticeKind> out;
        for (const auto &n : notices)
            out.append(n.kind);
        return out;
    }
};

// One side of the handshake: its paired devices, network log and screens.
struct Side
{
    // Member order matters: the store is built on a path in this directory and the favorites on
    // the store. Destruction runs in reverse, so the directory is removed only after both are
    // gone.
    QTemporaryDir dir;
    PreferencesStore prefs {dir.filePath(QStringLiteral("prefs.json"))};
    FavoriteDevicesService favorites {prefs};
    NetworkLogService log;
    FakePairingUi ui;
    SettingsState settings;

    // Matches a part of an entry, so a test can leave out the variable end of a line.
    bool logHas(const QString &text) const
    {
        for (const LogEntry &e : *log.state())
            if (e.log.contains(text))
                return true;
        return false;
    }
};

// Builds a new server, both services and a client for every test, so stored devices and request
// counts do not carry over from one test to the next.
class PairHandshake : public ::testing::Test
{
public:
    void SetUp() override
    {
        peerIdentity = certsIdentity("server");
        requesterIdentity = certsIdentity("client");

        // The order of the steps below is forced: the peer's service needs the server's context,
        // the route handler needs that service, and the server may start only when the routes
        // exist, or a request could find none.
        ServerService::Dependencies deps;
        deps.identity = [this] { return peerIdentity; };
        deps.settings = [] {
            SettingsState s;
            s.mdnsScan = false;
            return s;
        };
        deps.computerName = [] { return QStringLiteral("peer-host"); };
        deps.deviceInfo = DeviceInfo {DeviceType::linux, QStringLiteral("Linux")};
        // Loopback only, which matches the address the requester dials and keeps the test server
        // off other network interfaces.
        deps.bindAddress = QHostAddress::LocalHost;
        // Readiness is the server's own concern, tested with it.
        deps.readinessCheck = [](QString, quint16) -> QCoro::Task<> { co_return; };
        deps.receiveHandler = &forward;
        server = std::make_unique<ServerService>(deps);

        PairingService::Dependencies peerDeps;
        peerDeps.favorites = &peer.favorites;
        peerDeps.networkLog = &peer.log;
        peerDeps.ui = &peer.ui;
        peerDeps.context = &server->context();
        // This and the settings below are read through the fixture at each call, so a test can
        // change them between two requests without rebuilding the service.
        peerDeps.isDiscoverable = [this] { return discoverable; };
        peerDeps.settings = [this] { return peer.settings; };
        peerDeps.ownDevice = [] {
            return Device {QStringLiteral("127.0.0.1"), 0, QString(), QStringLiteral("Peer"),
                QStringLiteral("Linux"), DeviceType::linux};
        };
        // Kept short so that a request nobody answers is refused quickly. The test without a view
        // waits this long for its 403.
        peerDeps.answerTimeout = 300ms;
        peerPairing = std::make_unique<PairingService>(peerDeps);
        // The service takes a pointer to the screens and the screens need the service, so this
        // half of the link can only be closed after construction.
        peer.ui.service = peerPairing.get();
        routes = std::make_unique<PairingRouteHandler>(*peerPairing, defaultRoutes);
        port = freePort();
        // A fatal failure here skips the test body, but TearDown still runs, and the server it
        // stops exists by then.
        ASSERT_TRUE(test::runTask(server->start(QStringLiteral("Peer"), port)));

        // Shared by the client and the requester's pinPeer hook: what the service pins before
        // pairing is what the client consults when it connects.
        pins = std::make_shared<PeerFingerprintCache>();
        client = createPeerHttpClient(
            5s, requesterIdentity, pins, kDefaultPeerIdleTimeout, true, std::nullopt, 5s);
        requesterPairing = makeRequester(requesterIdentity, *client);
    }

    // Stops the server while all members are still alive. They are destroyed in reverse order,
    // routes before server, so a server still running at that point could forward a request to a
    // handler that is gone.
    void TearDown() override { test::runTask(server->stop()); }

    // The identity is copied into the service's callback, but the client is held by reference and
    // must outlive the returned service. Pins go to the fixture's own cache, so a client passed
    // here has to use that cache for them to count.
    std::unique_ptr<PairingService> makeRequester(
        const StoredSecurityContext &identity, PeerHttpClient &via)
    {
        PairingService::Dependencies d;
        d.favorites = &requester.favorites;
        d.networkLog = &requester.log;
        d.ui = &requester.ui;
        d.ownDevice = [identity] {
            return Device {QStringLiteral("127.0.0.1"), 41284, identity.certificateHash,
                QStringLiteral("Requester"), std::nullopt, DeviceType::windows};
        };
        d.pinPeer = [this](const Device &device) {
            pins->expect(device.fingerprint, device.ip, device.port);
        };
        d.waitRequest = [&via](PeerHttpRequest r) { return via.send(std::move(r)); };
        d.recheckDevice = [](Device) -> QCoro::Task<bool> { co_return false; };
        return std::make_unique<PairingService>(d);
    }

    // Valid only after SetUp has chosen the port and loaded the identity. The fingerprint is the
    // one the requester pins, so it has to be that of the certificate the server presents.
    Device peerDevice() const
    {
        return Device {QStringLiteral("127.0.0.1"), port, peerIdentity.certificateHash,
            QStringLiteral("Peer"), std::nullopt, DeviceType::linux};
    }

    // A pair request sent as-is with the requester's certificate.
    PeerHttpResult rawPair(Json body, PeerHttpClient *via = nullptr)
    {
        PeerHttpRequest request;
        request.method = PeerHttpMethod::Post;
        request.url = url(ApiRoute::pair, QStringLiteral("127.0.0.1"), port);
        request.jsonBody = std::move(body);
        // Goes round the requester's PairingService: nothing is pinned, no notice is shown and
        // nothing is stored on that side. Passing another client also changes the certificate the
        // peer sees, so the body's fingerprint must then be changed to match.
        return test::runTask((via ? via : client.get())->send(std::move(request)));
    }

    // Hands back the running task instead of waiting for it. QCoro tasks start at once, so the
    // request is already under way while the test does other things. The caller must still run the
    // task to its end.
    QCoro::Task<PeerHttpResult> rawPairAsync()
    {
        PeerHttpRequest request;
        request.method = PeerHttpMethod::Post;
        request.url = url(ApiRoute::pair, QStringLiteral("127.0.0.1"), port);
        request.jsonBody = pairBody(requesterIdentity.certificateHash);
        return client->send(std::move(request));
    }

    // Fingerprint and version are parameters so that a test can make the body disagree with the
    // certificate or the protocol while the rest stays acceptable.
    Json pairBody(const QString &fingerprint, const QString &version = QStringLiteral("F10")) const
    {
        RegisterDto info {QStringLiteral("Requester"), std::nullopt, DeviceType::windows,
            fingerprint, 41284, version};
        return PairDto {info, QStringLiteral("aaaa")}.toJson();
    }

    StoredSecurityContext peerIdentity, requesterIdentity;
    // Declared before the services, which keep raw pointers into both sides, and therefore
    // destroyed after them.
    Side peer, requester;
    bool discoverable = true;
    ReceiveRouteHandler defaultRoutes;
    // The server is made before the routes that need its context.
    ForwardingRouteHandler forward {[this]() -> ReceiveRouteHandler * { return routes.get(); }};
    std::unique_ptr<ServerService> server;
    std::unique_ptr<PairingService> peerPairing, requesterPairing;
    std::unique_ptr<PairingRouteHandler> routes;
    std::shared_ptr<PeerFingerprintCache> pins;
    std::unique_ptr<PeerHttpClient> client;
    int port = 0;
};

TEST_F(PairHandshake, ApprovalStoresBothSidesWithCrossedIds)
{
    // With blocking on, a requester that is not yet stored would get a 404, as RefusalsComeInOrder
    // checks.
    peer.settings.blockUnpaired = false;
    test::runTask(requesterPairing->requestPairing(peerDevice()));

    ASSERT_EQ(requester.favorites.state()->size(), 1);
    ASSERT_EQ(peer.favorites.state()->size(), 1);
    const FavoriteDevice a = requester.favorites.state()->first();
    const FavoriteDevice b = peer.favorites.state()->first();
    EXPECT_EQ(a.fingerprint, peerIdentity.certificateHash);
    EXPECT_EQ(b.fingerprint, requesterIdentity.certificateHash);
    // Each side makes its own id and keeps the other's as pairId, so the two records must point at
    // each other.
    EXPECT_EQ(a.pairId, b.id);
    EXPECT_EQ(b.pairId, a.id);
    EXPECT_EQ(a.id.size(), 32);
    EXPECT_EQ(b.ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(b.deviceType, DeviceType::windows);
    // Compares the whole list, so an extra notice or a changed order fails as well. The outer
    // parentheses keep the commas from splitting the macro's arguments.
    EXPECT_EQ(requester.ui.kinds(),
        (QList<TransferNoticeKind> {
            TransferNoticeKind::pairingRequestSent, TransferNoticeKind::paired}));
    EXPECT_EQ(peer.ui.windowRaised, 1);
    EXPECT_TRUE(peer.logHas(QStringLiteral("[TCP] Approved pairing with Requester, 127.0.0.1")));
    EXPECT_TRUE(requester.logHas(QStringLiteral("[TCP] Pairing response from Peer: 200")));
    EXPECT_FALSE(peerPairing->hasPendingRequest());
}

TEST_F(PairHandshake, PairingAgainKeepsTheUsersChoicesAndReplacesIds)
{
    test::runTask(requesterPairing->requestPairing(peerDevice()));
    // A copy, taken so that the old id is still at hand after the second pairing has replaced the
    // record.
    FavoriteDevice edited = peer.favorites.state()->first();
    const QString oldId = edited.id;
    edited.editedAlias = QStringLiteral("Laptop of Ann");
    edited.allowOverwrite = false;
    test::runTask(peer.favorites.addOrReplace(edited));
    peer.settings.blockUnpaired = true; // a paired device may still pair again

    test::runTask(requesterPairing->requestPairing(peerDevice()));
    ASSERT_EQ(peer.favorites.state()->size(), 1);
    const FavoriteDevice again = peer.favorites.state()->first();
    EXPECT_NE(again.id, oldId);
    EXPECT_EQ(again.editedAlias, QStringLiteral("Laptop of Ann"));
    EXPECT_FALSE(again.allowOverwrite);
    // The new id must reach the requester too. If it kept the old one, its pairId would name a
    // record the peer no longer has.
    EXPECT_EQ(requester.favorites.state()->first().pairId, again.id);
}

TEST_F(PairHandshake, DeclineOrNoAnswerIsRefusedAndNothingStored)
{
    for (PageAnswer page : {PageAnswer::decline, PageAnswer::closeSilently}) {
        peer.ui.page = page;
        // Both rounds share one fixture. Clearing the list makes sure the last notice belongs to
        // this round.
        requester.ui.notices.clear();
        test::runTask(requesterPairing->requestPairing(peerDevice()));
        EXPECT_TRUE(requester.favorites.state()->isEmpty());
        EXPECT_TRUE(peer.favorites.state()->isEmpty());
        EXPECT_EQ(requester.ui.kinds().last(), TransferNoticeKind::pairingDeclined);
        EXPECT_TRUE(peer.logHas(QStringLiteral("[TCP] Declined pairing with Requester")));
        EXPECT_FALSE(peerPairing->hasPendingRequest());
    }
}

TEST_F(PairHandshake, WithoutAViewTheRequestIsDeclinedAfterTheWait)
{
    // The page script is still at its default, approve, so a page opened by mistake would lead to
    // a 200 and not the expected 403.
    peer.ui.viewPresent = false;
    const PeerHttpResult result = rawPair(pairBody(requesterIdentity.certificateHash));
    EXPECT_EQ(result.status, 403);
    EXPECT_TRUE(peer.ui.pagesShown.isEmpty());
}

TEST_F(PairHandshake, ASecondRequestWhileOneWaitsIsBlocked)
{
    peer.ui.page = PageAnswer::hold;
    // Started but not awaited: the request stays open at the peer while the others are sent. The
    // wait below makes sure the page is up first, otherwise a later request could become the one
    // that holds the session.
    auto first = requesterPairing->requestPairing(peerDevice());
    ASSERT_TRUE(test::waitUntil([&] { return peer.ui.held; }));

    // The same requester is told to wait; another one is busy-refused.
    const PeerHttpResult same = rawPair(pairBody(requesterIdentity.certificateHash));
    EXPECT_EQ(same.status, 429);
    EXPECT_EQ(same.body.value("message", std::string()), "Blocked by another session");

    auto otherPins = std::make_shared<PeerFingerprintCache>();
    // The body has to carry this identity's own fingerprint. With the requester's it would be
    // refused with 403 for not matching the certificate, and the 409 would never be seen.
    const StoredSecurityContext other = test::fixtureIdentity(QStringLiteral("peer_a"));
    auto otherClient = createPeerHttpClient(5s, other, otherPins);
    const PeerHttpResult another = rawPair(pairBody(other.certificateHash), otherClient.get());
    EXPECT_EQ(another.status, 409);

    // Does not touch the open page, whose switch has already chosen hold. It would apply only if
    // another page were opened.
    peer.ui.page = PageAnswer::decline;
    // The answer comes before the page is released, because a page that returns with no answer
    // counts as a refusal, as the closeSilently round shows.
    peerPairing->answerPairingRequest(true);
    peer.ui.held = false;
    test::runTask(std::move(first));
    EXPECT_EQ(requester.favorites.state()->size(), 1);
}

TEST_F(PairHandshake, TheRequesterIsToldToWaitOn429)
{
    peer.ui.page = PageAnswer::hold;
    // Holds the peer with a raw request from the same certificate, so that the service's own
    // request below is the second one and gets the 429.
    auto first = rawPairAsync();
    ASSERT_TRUE(test::waitUntil([&] { return peer.ui.held; }));
    test::runTask(requesterPairing->requestPairing(peerDevice(), false));
    EXPECT_EQ(requester.ui.kinds().last(), TransferNoticeKind::pairingWaiting);
    peer.ui.held = false;
    // The released page gives no answer and the result is not looked at. The task is run to its
    // end so that no request is still open at TearDown.
    test::runTask(std::move(first));
}

// One row of the refusal table. The callbacks receive the fixture, arrange runs after the defaults
// are restored, and a null message means that only the status is compared.
struct RefusalCase
{
    const char *name;
    std::function<void(PairHandshake &)> arrange;
    std::function<PeerHttpResult(PairHandshake &)> send;
    int status;
    const char *message;
};

TEST_F(PairHandshake, RefusalsComeInOrder)
{
    const QString own = requesterIdentity.certificateHash;
    // Each row departs from an acceptable request in a single point, so the status can be traced
    // to that point. For example, "G10" is sent with the right fingerprint, and forty times 'a'
    // with the right version. The five requests stay below the ten that TheRateLimitComesFirst
    // shows to be let through.
    const std::vector<RefusalCase> cases {
        {"not discoverable", [](PairHandshake &t) { t.discoverable = false; },
            [own](PairHandshake &t) { return t.rawPair(t.pairBody(own)); }, 404, "Not available"},
        {"malformed", [](PairHandshake &) {},
            [](PairHandshake &t) {
                return t.rawPair(Json {{"info", 1}});
            },
            400, "Request body malformed"},
        {"certificate of another device", [](PairHandshake &) {},
            [](PairHandshake &t) { return t.rawPair(t.pairBody(QString(40, u'a'))); }, 403,
            nullptr},
        {"other protocol family", [](PairHandshake &) {},
            [own](PairHandshake &t) { return t.rawPair(t.pairBody(own, QStringLiteral("G10"))); },
            405, "Not allowed"},
        {"unpaired while blocked", [](PairHandshake &t) { t.peer.settings.blockUnpaired = true; },
            [own](PairHandshake &t) { return t.rawPair(t.pairBody(own)); }, 404, "Not available"},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Restores what an earlier row may have changed. Without this the first row's discoverable
        // = false would turn all later answers into 404.
        discoverable = true;
        peer.settings = SettingsState {};
        c.arrange(*this);
        const PeerHttpResult result = c.send(*this);
        EXPECT_EQ(result.status, c.status);
        if (c.message)
            EXPECT_EQ(result.body.value("message", std::string()), c.message);
        // The list is not cleared between rows, so this covers all requests sent so far.
        EXPECT_TRUE(peer.ui.pagesShown.isEmpty());
        EXPECT_FALSE(peerPairing->hasPendingRequest());
    }
}

TEST_F(PairHandshake, TheRateLimitComesFirst)
{
    // Makes the first ten requests end at once with 404 and no page. The eleventh gets 429
    // although the peer is still not discoverable, which shows that the limit is checked before
    // discoverability.
    discoverable = false;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(rawPair(pairBody(requesterIdentity.certificateHash)).status, 404);
    const PeerHttpResult eleventh = rawPair(pairBody(requesterIdentity.certificateHash));
    EXPECT_EQ(eleventh.status, 429);
    EXPECT_EQ(eleventh.body.value("message", std::string()), "Too many requests");
}

// Uses a fake peer because a real one would not lie about its fingerprint. Its TLS certificate
// matches the pin in both cases, so the connection succeeds and only the fingerprint inside the
// answer decides.
TEST(PairRequester, TheAnswerMustNameThePinnedCertificate)
{
    struct Case
    {
        const char *name;
        std::function<QString(const QString &)> answered;
        bool stored;
    };
    // Upper case must still count as the same certificate, so the comparison has to ignore case.
    // Forty times 'b' has the form of a fingerprint but belongs to another certificate.
    const std::vector<Case> cases {
        {"same, other case", [](const QString &fp) { return fp.toUpper(); }, true},
        {"another certificate", [](const QString &) { return QString(40, u'b'); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeHttpsPeer fake(QStringLiteral("peer_a"));
        ASSERT_TRUE(fake.listen());
        const QString fp = test::fixtureFingerprint(QStringLiteral("peer_a"));
        fake.handler = [&](const test::FakeRequest &) {
            RegisterDto info {QStringLiteral("Fake"), std::nullopt, DeviceType::linux,
                c.answered(fp), 1, QStringLiteral("F10")};
            const std::string text = PairDto {info, QStringLiteral("bbbb")}.toJson().dump();
            return test::FakeResponse {200, QByteArray::fromStdString(text)};
        };
        Side side;
        auto pins = std::make_shared<PeerFingerprintCache>();
        auto client = createPeerHttpClient(5s, test::fixtureIdentity(), pins);
        PairingService::Dependencies d;
        d.favorites = &side.favorites;
        d.networkLog = &side.log;
        d.ui = &side.ui;
        // An empty device is enough, since the fake's handler ignores what it is sent.
        d.ownDevice = [] { return Device {}; };
        d.pinPeer = [pins](const Device &dev) { pins->expect(dev.fingerprint, dev.ip, dev.port); };
        d.waitRequest = [&client](PeerHttpRequest r) { return client->send(std::move(r)); };
        PairingService requester(d);
        test::runTask(
            requester.requestPairing(Device {QStringLiteral("127.0.0.1"), fake.port(), fp,
                                         QStringLiteral("Fake"), std::nullopt, DeviceType::linux},
                false));
        EXPECT_EQ(side.favorites.state()->size(), c.stored ? 1 : 0);
        // The id stored as pairId is the one from the answer. In the other case nothing is stored
        // and the mismatch is logged.
        if (c.stored)
            EXPECT_EQ(side.favorites.state()->first().pairId, QStringLiteral("bbbb"));
        else
            EXPECT_TRUE(
                side.logHas(QStringLiteral("[TCP] Pairing fingerprint mismatch from Fake")));
        EXPECT_EQ(side.ui.kinds().last(),
            c.stored ? TransferNoticeKind::paired : TransferNoticeKind::pairingInvalidResponse);
    }
}

} // namespace
