#include "app/appmain.h"

#include "app/afterfirstframe.h"
#include "app/displaysession.h"
#include "app/signalquitter.h"
#include "app/startup.h"
#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "i18n/localescope.h" // LocaleSettings holds a QPointer to it
#include "i18n/localesettings.h"
#include "net/multicast/multicastservice.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <optional>

namespace parcelo {

namespace {

struct StartupOutcome
{
    std::optional<StartedApp> started;
    std::optional<QString> error;
};

// waitFor would never return if the awaited task threw, so the error is caught here.
QCoro::Task<StartupOutcome> startCatchingErrors(QStringList arguments, LocaleSettings *locales)
{
    StartupOutcome outcome;
    try {
        outcome.started = co_await initApp(std::move(arguments), *locales);
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
    } catch (...) {
        outcome.error = QStringLiteral("unknown error");
    }
    co_return outcome;
}

} // namespace

int appMain(int argc, char **argv)
{
    // The arguments as given, before the toolkit takes out the options it knows.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The toolkit aborts when it cannot reach its display, so this is settled before it starts.
    const DisplayDecision display
        = decideDisplay(QProcessEnvironment::systemEnvironment(), arguments);
    if (!display.note.isEmpty())
        std::fprintf(stderr, "%s\n", qUtf8Printable(display.note));
    if (display.action == DisplayDecision::Action::Refuse)
        return kNoDesktopSessionExitCode;
    if (display.action == DisplayDecision::Action::RunOffscreen)
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));

    // The UI toolkit first: every later step may need it.
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(PARCELO_VERSION));

    // The texts of every language built so far; lives as long as the process.
    LocaleSettings locales;
    StartupOutcome outcome = QCoro::waitFor(startCatchingErrors(arguments, &locales));
    if (outcome.error) {
        // No window, tray or server exists yet: end rather than linger invisibly.
        std::fprintf(stderr, "Parcelo could not start: %s\n", qUtf8Printable(*outcome.error));
        return kStartupFailedExitCode;
    }
    if (!outcome.started)
        return 0;

    StartedApp &started = *outcome.started;
    AppContainer &container = *started.container;
    SignalQuitter quitter([&container]() -> QCoro::Task<> {
        if (container.isBuilt())
            co_await container.multicastProvider().announceExit();
    });

    // STARTUP-WIRING(screens): the home screen runs these steps after its first frame.
    AfterFirstFrame afterFirstFrame(container, *started.shell, locales);
    QTimer::singleShot(0, &application,
        [&afterFirstFrame] { runDetached(afterFirstFrame.run(), Logger(QStringLiteral("Init"))); });

    return QApplication::exec();
}

} // namespace parcelo
