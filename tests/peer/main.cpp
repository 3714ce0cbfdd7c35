// parcelo-test-peer: the application without screens. It starts like the real program
// (own preferences, identity and server), answers every prompt from its flags, and can be
// told to pair with or send files to another peer. Progress and outcomes are printed as
// "PEER ..." lines. Used by the end-to-end tests and the transfer benchmark only.
#include "app/appcontainer.h"
#include "app/startup.h"
#include "app/startupswitches.h"
#include "core/log/networklogservice.h"
#include "core/persistence/persistenceservice.h"
#include "core/records/apiroute.h"
#include "core/records/crossfile.h"
#include "core/security/securityservice.h"
#include "core/settings/settingsservice.h"
#include "i18n/localescope.h"
#include "i18n/localesettings.h"
#include "net/http/peerhttpclients.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/server/serverservice.h"
#include "scriptedui.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/pairing/pairingservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/receivecontroller.h"
#include "transfer/selection/crossfileconverters.h"
#include "transfer/selection/selectedfilesservice.h"
#include "transfer/send/sendservice.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDirIterator>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace parcelo;

namespace {

// Holds what the command line asked for. An unset overwrite differs from false: unset dismisses
// the prompt, false answers no. The two delays use -1 for "not given", so 0 is a real value that
// cancels on the next pass of the event loop.
struct Flags
{
    bool decline = false;
    std::deque<QString> passwords;
    std::optional<bool> overwrite;
    QString pairWith, sendTo;
    QStringList files, dirs;
    int cancelAfterMs = -1, cancelReceiveAfterMs = -1;
    bool exitWhenDone = false;
    // Only the verbose switch lands here. main() puts it behind the program name and hands the
    // list to initApp(), which would not know the flags of this tool.
    QStringList appArguments;
};

const char kUsage[] = R"(Usage: parcelo-test-peer [options]
Runs Parcelo without screens, answering its prompts from these options. It serves, announces
and scans like the program itself: run it inside a network namespace of its own.

  --decline                     refuse pairing requests (default: approve)
  --password TEXT               answer to the next password or PIN prompt (repeatable)
  --overwrite yes|no            answer to the overwrite prompt (default: dismiss)
  --pair IP:PORT                pair with the peer there
  --send IP:PORT                send the --file and --dir entries to the paired peer there
  --file PATH                   a file to send (its own name)
  --dir PATH                    every file below PATH, named by its path relative to PATH
  --cancel-after-ms N           cancel our send session N ms after it started
  --cancel-receive-after-ms N   cancel an incoming session N ms after it appeared
  --exit                        quit when the pairing or sending is done
  -v, --verbose                 log everything
  -h, --help                    print this text and exit
)";

// Result of parseFlags(). main() looks at help first, then at error, and uses flags only when
// neither is set, because parsing stops early in both cases and leaves flags half filled.
struct ParsedFlags
{
    Flags flags;
    bool help = false;
    QString error; // set: the arguments cannot be used
};

// Every argument must be known: a mistyped flag would otherwise start a full peer that
// does something else than the caller asked.
ParsedFlags parseFlags(const QStringList &args)
{
    ParsedFlags parsed;
    Flags &f = parsed.flags;
    // Starts at 1 to skip the program name. The loop ends at the first error or help request, so
    // the first problem is the one reported: "--bogus --help" gives an error, while "--help
    // --bogus" prints the usage text.
    for (int i = 1; i < args.size() && parsed.error.isEmpty() && !parsed.help; ++i) {
        const QString &a = args[i];
        // Takes the argument after the current one and moves i onto it, so the loop does not read
        // it again as a flag. At the end of the list it sets the error instead, which also ends
        // the loop.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 < args.size())
                return args[++i];
            parsed.error = a + QStringLiteral(" needs a value");
            return std::nullopt;
        };
        // Refuses negative numbers as well as text, because a negative delay means "not given"
        // further on. "250" stores 250; "-5" and "2s" set the error.
        const auto number = [&](int &into) {
            if (const auto text = value()) {
                bool ok = false;
                into = text->toInt(&ok);
                if (!ok || into < 0)
                    parsed.error = a + QStringLiteral(" needs a whole number of milliseconds");
            }
        };
        if (a == QStringLiteral("-h") || a == QStringLiteral("--help")) {
            parsed.help = true;
        } else if (a == QStringLiteral("--decline")) {
            f.decline = true;
        } else if (a == QStringLiteral("--password")) {
            if (const auto text = value())
                f.passwords.push_back(*text);
        } else if (a == QStringLiteral("--overwrite")) {
            if (const auto text = value()) {
                if (*text != QStringLiteral("yes") && *text != QStringLiteral("no"))
                    parsed.error = QStringLiteral("--overwrite takes yes or no");
                // A word other than yes or no also stores false here, but the error set just above
                // keeps main() from using it.
                f.overwrite = *text == QStringLiteral("yes");
            }
        } else if (a == QStringLiteral("--pair")) {
            f.pairWith = value().value_or(QString());
        } else if (a == QStringLiteral("--send")) {
            f.sendTo = value().value_or(QString());
        } else if (a == QStringLiteral("--file")) {
            if (const auto text = value())
                f.files.append(*text);
        } else if (a == QStringLiteral("--dir")) {
            if (const auto text = value())
                f.dirs.append(*text);
        } else if (a == QStringLiteral("--cancel-after-ms")) {
            number(f.cancelAfterMs);
        } else if (a == QStringLiteral("--cancel-receive-after-ms")) {
            number(f.cancelReceiveAfterMs);
        } else if (a == QStringLiteral("--exit")) {
            f.exitWhenDone = true;
        } else if (hasVerboseSwitch({a})) {
            f.appArguments.append(a);
        } else {
            parsed.error = QStringLiteral("unknown argument ") + a;
        }
    }
    return parsed;
}

QCoro::Task<std::optional<Device>> probe(AppContainer &c, QString address)
{
    const QString ip = address.section(u':', 0, 0);
    const int port = address.section(u':', 1, 1).toInt();
    co_return co_await c.nearbyDevicesProvider().probeAddress(ip, port, std::nullopt);
}

// Pairs first and sends second, so one command line can do both. A peer that is not found ends the
// whole run, sending included, while a refused pairing is only reported and sending still goes
// ahead. The flags come by value because the coroutine goes on after its caller has returned.
QCoro::Task<> act(AppContainer &c, Flags flags)
{
    if (!flags.pairWith.isEmpty()) {
        const std::optional<Device> peer = co_await probe(c, flags.pairWith);
        if (!peer) {
            ScriptedUi::print(QStringLiteral("error no peer at ") + flags.pairWith);
            co_return;
        }
        co_await c.pairingProvider().requestPairing(*peer, false);
        // The outcome is read from the favorites and not from the request itself: the peer counts
        // as paired once its fingerprint is stored there.
        const bool paired
            = c.favoriteDevicesProvider().findByFingerprint(peer->fingerprint).has_value();
        ScriptedUi::print(
            paired ? QStringLiteral("paired ") + peer->fingerprint : QStringLiteral("not-paired"));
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
            // QDirIterator promises no order. Sorting makes the files go out in the same order on
            // each run and each file system.
            found.sort();
            for (const QString &path : found) {
                CrossFile file = co_await crossFileFromPath(path);
                // Keeps the folder structure in the name: with root /data/set, the file
                // /data/set/a/b.txt is sent as "a/b.txt". Entries given with --file keep the name
                // that crossFileFromPath() gave them.
                file.name = QDir(root).relativeFilePath(path);
                files.append(file);
            }
        }
        // Counted before the list is moved away below, since a moved-from list can no longer be
        // relied on for its size.
        const qsizetype count = files.size();
        // Moved: the selection holds the files from here on, as the program's own would.
        co_await c.selectedFilesProvider().addFiles<CrossFile>(
            std::move(files), [](CrossFile f) -> QCoro::Task<CrossFile> { co_return f; });
        if (flags.cancelAfterMs >= 0) {
            // The timer has to be armed before the send, because the co_await on sendToDevice()
            // below resumes only when the sending is over. It cancels each session found at the
            // moment it fires.
            QTimer::singleShot(flags.cancelAfterMs, [&c] {
                SendService &send = c.sendProvider();
                for (const QString &id : send.state()->keys())
                    send.cancelSession(id);
                ScriptedUi::print(QStringLiteral("canceled-send"));
            });
        }
        ScriptedUi::print(QStringLiteral("sending %1").arg(count));
        co_await c.sendProvider().sendToDevice(*peer);
        ScriptedUi::print(QStringLiteral("send-done"));
    }
}

// Starts the server and prints "ready", the certificate hash and the port, or -1 as the port when
// no state came back. An exception becomes an "error server" line and false, on which main() exits
// with status 2.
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

// Outermost step of the scripted run. Nobody awaits this task, so an exception has to be caught
// and printed here or it would go unnoticed. Quitting comes after the catch, so --exit also ends
// the process after an error or an early return from act().
QCoro::Task<> actThenMaybeQuit(AppContainer &c, Flags flags)
{
    try {
        co_await act(c, flags);
    } catch (const std::exception &e) {
        ScriptedUi::print(QStringLiteral("error ") + QString::fromUtf8(e.what()));
    }
    if (flags.exitWhenDone)
        QCoreApplication::quit();
}

// Lets a plain timer callback start the cancellation. A QCoro task runs at once up to its first
// suspension and goes on when its Task object is dropped, so the callback need not wait.
QCoro::Task<> cancelReceiveDetached(ReceiveController &receive)
{
    co_await receive.cancelAndNotifySender();
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is built, since its constructor loads the platform plugin.
    // With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const ParsedFlags parsed = parseFlags(QCoreApplication::arguments());
    if (parsed.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "parcelo-test-peer: %s\n\n%s", qUtf8Printable(parsed.error), kUsage);
        return 2;
    }
    const Flags flags = parsed.flags;

    // Shared between main() and the startup options. The answers are filled in before initApp()
    // runs, so a prompt that comes up early already finds them.
    auto ui = std::make_shared<ScriptedUi>();
    ui->approvePairing = !flags.decline;
    ui->passwords = flags.passwords;
    ui->overwrite = flags.overwrite;
    StartupOptions options;
    options.transferUi = ui;

    LocaleSettings locales;
    // waitFor() runs an event loop until the task is done, so timers and sockets already work
    // during startup. No value means there is nothing to run, and the process ends with status 0.
    std::optional<StartedApp> started = QCoro::waitFor(
        initApp(QStringList {QCoreApplication::arguments().first()} + flags.appArguments, locales,
            options));
    if (!started)
        return 0;
    AppContainer &c = *started->container;

    // Every network-log line reaches the console once, through the "Network" logger; the
    // tests read peer events there.
    if (flags.cancelReceiveAfterMs >= 0) {
        // Registered before the server starts, so that the first incoming session cannot be
        // missed.
        c.serverProvider().addListener(
            [&c, ms = flags.cancelReceiveAfterMs](
                const std::optional<ServerState> &before, const std::optional<ServerState> &now) {
                // True only on the change from no session to a session. Later updates of the same
                // session have one both before and after, so they do not arm a second timer.
                const bool appeared = now && now->session && !(before && before->session);
                if (appeared) {
                    QTimer::singleShot(ms, [&c] {
                        cancelReceiveDetached(c.receiveControllerProvider());
                        ScriptedUi::print(QStringLiteral("canceled-receive"));
                    });
                }
            });
    }

    if (!QCoro::waitFor(startServer(c)))
        return 2;

    // Runs once exec() has entered its loop. QCoreApplication::quit() does nothing without a
    // running loop, so with --exit and nothing else to do, a direct call would finish too early
    // and the process would stay up.
    QTimer::singleShot(0, [&c, &flags] { actThenMaybeQuit(c, flags); });
    return QApplication::exec();
}
