// parcelo-test-peer: the application without screens. It starts like the real program
// (own preferences, identity and server), answers every prompt from its flags, and can be
// told to pair with or send files to another peer. Progress and outcomes are printed as
// "PEER ..." lines. Used by the end-to-end tests and the transfer benchmark only.
//
//   --decline                 refuse pairing requests (default: approve)
//   --password TEXT           answer to the next password or PIN prompt (repeatable)
//   --overwrite yes|no        answer to the overwrite prompt (default: dismiss)
//   --pair IP:PORT            pair with the peer there
//   --send IP:PORT            send the --file and --dir entries to the paired peer there
//   --file PATH               a file to send (its own name)
//   --dir PATH                every file below PATH, named by its path relative to PATH
//   --cancel-after-ms N       cancel our send session N ms after it started
//   --cancel-receive-after-ms N   cancel an incoming session N ms after it appeared
//   --exit                    quit when the pairing or sending is done
#include "app/appcontainer.h"
#include "app/startup.h"
#include "core/log/networklogservice.h"
#include "core/persistence/persistenceservice.h"
#include "core/records/apiroute.h"
#include "core/records/crossfile.h"
#include "core/security/securityservice.h"
#include "core/settings/settingsservice.h"
#include "net/http/peerhttpclients.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/server/serverservice.h"
#include "scriptedui.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/pairing/pairingroutehandler.h"
#include "transfer/pairing/pairingservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/receivecontroller.h"
#include "transfer/selection/crossfileconverters.h"
#include "transfer/selection/selectedfilesservice.h"
#include "transfer/send/sendservice.h"

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QTimer>
#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

using namespace parcelo;

namespace {

struct Flags {
    bool decline = false;
    std::deque<QString> passwords;
    std::optional<bool> overwrite;
    QString pairWith, sendTo;
    QStringList files, dirs;
    int cancelAfterMs = -1, cancelReceiveAfterMs = -1;
    bool exitWhenDone = false;
    QStringList appArguments;
};

Flags parseFlags(const QStringList &args)
{
    Flags f;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == QStringLiteral("--decline"))
            f.decline = true;
        else if (a == QStringLiteral("--password"))
            f.passwords.push_back(next());
        else if (a == QStringLiteral("--overwrite"))
            f.overwrite = next() == QStringLiteral("yes");
        else if (a == QStringLiteral("--pair"))
            f.pairWith = next();
        else if (a == QStringLiteral("--send"))
            f.sendTo = next();
        else if (a == QStringLiteral("--file"))
            f.files.append(next());
        else if (a == QStringLiteral("--dir"))
            f.dirs.append(next());
        else if (a == QStringLiteral("--cancel-after-ms"))
            f.cancelAfterMs = next().toInt();
        else if (a == QStringLiteral("--cancel-receive-after-ms"))
            f.cancelReceiveAfterMs = next().toInt();
        else if (a == QStringLiteral("--exit"))
            f.exitWhenDone = true;
        else
            f.appArguments.append(a);
    }
    return f;
}

// The transfer services as the screens would use them, wired from the container.
struct TransferServices {
    ScriptedUi ui;
    std::unique_ptr<PairingService> pairing;
    std::unique_ptr<SendService> send;
    std::unique_ptr<ReceiveController> receive;
    std::unique_ptr<PairingRouteHandler> routes;
};

QCoro::Task<std::optional<Device>> probe(AppContainer &c, QString address)
{
    const QString ip = address.section(u':', 0, 0);
    const int port = address.section(u':', 1, 1).toInt();
    co_return co_await c.nearbyDevicesProvider().probeAddress(ip, port, std::nullopt);
}

QCoro::Task<> act(AppContainer &c, TransferServices &t, Flags flags)
{
    if (!flags.pairWith.isEmpty()) {
        const std::optional<Device> peer = co_await probe(c, flags.pairWith);
        if (!peer) {
            ScriptedUi::print(QStringLiteral("error no peer at ") + flags.pairWith);
            co_return;
        }
        co_await t.pairing->requestPairing(*peer, false);
        const bool paired = c.favoriteDevicesProvider().findByFingerprint(peer->fingerprint).has_value();
        ScriptedUi::print(paired ? QStringLiteral("paired ") + peer->fingerprint : QStringLiteral("not-paired"));
    }
    if (!flags.sendTo.isEmpty()) {
        const std::optional<Device> peer = co_await probe(c, flags.sendTo);
        if (!peer) {
            ScriptedUi::print(QStringLiteral("error no peer at ") + flags.sendTo);
            co_return;
        }
        QList<CrossFile> files;
        for (const QString &path : flags.files)
            files.append(co_await crossFileFromPath(path));
        for (const QString &root : flags.dirs) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            QStringList found;
            while (it.hasNext())
                found.append(it.next());
            found.sort();
            for (const QString &path : found) {
                CrossFile file = co_await crossFileFromPath(path);
                file.name = QDir(root).relativeFilePath(path);
                files.append(file);
            }
        }
        co_await c.selectedFilesProvider().addFiles<CrossFile>(
            files, [](CrossFile f) -> QCoro::Task<CrossFile> { co_return f; });
        if (flags.cancelAfterMs >= 0) {
            QTimer::singleShot(flags.cancelAfterMs, [&t] {
                for (const QString &id : t.send->state()->keys())
                    t.send->cancelSession(id);
                ScriptedUi::print(QStringLiteral("canceled-send"));
            });
        }
        ScriptedUi::print(QStringLiteral("sending %1").arg(files.size()));
        co_await t.send->sendToDevice(*peer);
        ScriptedUi::print(QStringLiteral("send-done"));
    }
}

QCoro::Task<bool> startServer(AppContainer &c)
{
    try {
        const auto state = co_await c.serverProvider().startFromSettings();
        ScriptedUi::print(QStringLiteral("ready %1 %2")
                              .arg(c.securityProvider().state().certificateHash)
                              .arg(state ? state->port : -1));
        co_return true;
    } catch (const std::exception &e) {
        ScriptedUi::print(QStringLiteral("error server ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<> actThenMaybeQuit(AppContainer &c, TransferServices &t, Flags flags)
{
    try {
        co_await act(c, t, flags);
    } catch (const std::exception &e) {
        ScriptedUi::print(QStringLiteral("error ") + QString::fromUtf8(e.what()));
    }
    if (flags.exitWhenDone)
        QCoreApplication::quit();
}

QCoro::Task<> sendDetached(PeerHttpClient &client, PeerHttpRequest request)
{
    co_await client.send(std::move(request));
}

QCoro::Task<> cancelReceiveDetached(ReceiveController &receive)
{
    co_await receive.cancelAndNotifySender();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Flags flags = parseFlags(QCoreApplication::arguments());

    std::optional<StartedApp> started =
        QCoro::waitFor(initApp(QStringList{QCoreApplication::arguments().first()} + flags.appArguments));
    if (!started)
        return 0;
    AppContainer &c = *started->container;

    TransferServices t;
    t.ui.approvePairing = !flags.decline;
    t.ui.passwords = flags.passwords;
    t.ui.overwrite = flags.overwrite;
    auto &clients = c.httpClientsProvider();
    const PinPeerFn pin = [&c](const Device &d) { c.fingerprintCacheProvider()->expect(d.fingerprint, d.ip, d.port); };
    const auto recheck = [&c](Device d) { return c.nearbyDevicesProvider().recheckDevice(std::move(d)); };

    PairingService::Dependencies pd;
    pd.favorites = &c.favoriteDevicesProvider();
    pd.networkLog = &c.networkLogProvider();
    pd.ui = &t.ui;
    pd.context = &c.serverProvider().context();
    pd.isDiscoverable = [&c] { return c.nearbyDevicesProvider().isDiscoverable(); };
    pd.settings = [&c] { return c.settingsProvider().state(); };
    pd.ownDevice = [&c] { return c.ownDeviceProvider().state(); };
    pd.pinPeer = pin;
    pd.waitRequest = [&clients](PeerHttpRequest r) { return clients.waitClient().send(std::move(r)); };
    pd.recheckDevice = recheck;
    t.pairing = std::make_unique<PairingService>(pd);
    t.ui.pairing = t.pairing.get();

    SendService::Dependencies sd;
    sd.favorites = &c.favoriteDevicesProvider();
    sd.progress = &c.transferProgressProvider();
    sd.networkLog = &c.networkLogProvider();
    sd.selection = &c.selectedFilesProvider();
    sd.ui = &t.ui;
    sd.settings = pd.settings;
    sd.requestPairing = [&t](Device d) { return t.pairing->requestPairing(std::move(d), true); };
    sd.recheckDevice = recheck;
    sd.pinPeer = pin;
    sd.quickRequest = [&clients](PeerHttpRequest r) { return clients.quickClient().send(std::move(r)); };
    sd.waitRequest = pd.waitRequest;
    sd.uploadRequest = [&clients](PeerHttpRequest r) { return clients.uploadClient().send(std::move(r)); };
    t.send = std::make_unique<SendService>(sd);

    ReceiveController::Dependencies rd;
    rd.context = &c.serverProvider().context();
    rd.favorites = &c.favoriteDevicesProvider();
    rd.history = &c.receiveHistoryProvider();
    rd.progress = &c.transferProgressProvider();
    rd.networkLog = &c.networkLogProvider();
    rd.ui = &t.ui;
    rd.outgoing = t.send.get();
    rd.isDiscoverable = pd.isDiscoverable;
    rd.settings = pd.settings;
    rd.destinationDirectory = c.persistenceProvider()->appSupportDir();
    rd.notifySenderCanceled = [&c, &clients, pin](Device sender, QString sessionId) {
        pin(sender);
        PeerHttpRequest r;
        r.method = PeerHttpMethod::Post;
        r.url = url(ApiRoute::cancel, sender.ip, sender.port);
        r.query.emplace_back(QStringLiteral("sessionId"), sessionId);
        r.expectedFingerprint = sender.fingerprint;
        sendDetached(clients.quickClient(), std::move(r));
    };
    rd.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    rd.monotonicNow = [] { return std::chrono::steady_clock::now(); };
    t.receive = std::make_unique<ReceiveController>(rd);
    t.routes = std::make_unique<PairingRouteHandler>(*t.pairing, *t.receive);
    c.serverProvider().setReceiveHandler(t.routes.get());

    // Echo the network log, so the test sees every peer event as it happens.
    c.networkLogProvider().addListener([](const NetworkLogList &, const NetworkLogList &next) {
        if (!next->empty())
            ScriptedUi::print(QStringLiteral("log ") + next->back().log);
    });
    if (flags.cancelReceiveAfterMs >= 0) {
        c.serverProvider().addListener([&t, ms = flags.cancelReceiveAfterMs](const std::optional<ServerState> &before,
                                                                              const std::optional<ServerState> &now) {
            const bool appeared = now && now->session && !(before && before->session);
            if (appeared) {
                QTimer::singleShot(ms, [&t] {
                    cancelReceiveDetached(*t.receive);
                    ScriptedUi::print(QStringLiteral("canceled-receive"));
                });
            }
        });
    }

    if (!QCoro::waitFor(startServer(c)))
        return 2;

    QTimer::singleShot(0, [&c, &t, &flags] { actThenMaybeQuit(c, t, flags); });
    return QApplication::exec();
}
