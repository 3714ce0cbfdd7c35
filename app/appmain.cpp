#include "app/appmain.h"

#include "app/afterfirstframe.h"
#include "app/displaysession.h"
#include "app/signalquitter.h"
#include "app/startup.h"
#include "app/windowedui.h"
#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "i18n/localescope.h" // LocaleSettings holds a QPointer to it
#include "i18n/localesettings.h"
#include "net/multicast/multicastservice.h"
#include "ui/adapters/navigatortransferui.h"
#include "ui/adapters/windowdesktopshell.h"
#include "ui/shell/desktop/platformchannel.h"

#include <QApplication>
#include <QQuickStyle>
#include <QTimer>
#include <chrono>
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
QCoro::Task<StartupOutcome> startCatchingErrors(
    QStringList arguments, LocaleSettings *locales, StartupOptions options)
{
    StartupOutcome outcome;
    try {
        outcome.started = co_await initApp(std::move(arguments), *locales, std::move(options));
    } catch (const std::exception &e) {
        outcome.error = QString::fromUtf8(e.what());
    } catch (...) {
        outcome.error = QStringLiteral("unknown error");
    }
    co_return outcome;
}

QCoro::Task<> announceExit(AppContainer *container)
{
    if (container->isBuilt())
        co_await container->multicastProvider().announceExit();
}

// Platforms that draw nothing: the program runs there without screens (the tests do).
bool isHeadlessPlatform(const QString &platform)
{
    return platform == QLatin1StringView("offscreen") || platform == QLatin1StringView("minimal");
}

} // namespace

int appMain(int argc, char **argv, PlatformChannel *host)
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

    // The UI toolkit first: every later step may need it.
    QApplication application(argc, argv);
    if (host)
        host->applicationCreated();
    QCoreApplication::setApplicationVersion(QStringLiteral(PARCELO_VERSION));
    const bool windowed = !isHeadlessPlatform(QGuiApplication::platformName());

    // The texts of every language built so far; lives as long as the process.
    LocaleSettings locales;
    StartupOptions options;
    std::shared_ptr<WindowDesktopShell> windowShell;
    std::shared_ptr<NavigatorTransferUi> transferUi;
    if (windowed) {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        windowShell = std::make_shared<WindowDesktopShell>(&locales, host);
        transferUi = std::make_shared<NavigatorTransferUi>(windowShell.get());
        options.shell = windowShell;
        options.transferUi = transferUi;
    }

    StartupOutcome outcome
        = QCoro::waitFor(startCatchingErrors(arguments, &locales, std::move(options)));
    if (outcome.error) {
        // No window, tray or server exists yet: end rather than linger invisibly.
        std::fprintf(stderr, "Parcelo could not start: %s\n", qUtf8Printable(*outcome.error));
        return kStartupFailedExitCode;
    }
    if (!outcome.started)
        return 0;
    // "Quit" in the tray menu during start-up: the quit already ran.
    if (windowShell && windowShell->exitRequested())
        return 0;

    StartedApp &started = *outcome.started;
    AppContainer &container = *started.container;
    // A signal is the system's quit request: with a window the desktop integration says
    // goodbye (and removes the tray icon), else the exit announcement alone.
    SignalQuitter quitter([&container, shell = windowShell.get()]() -> QCoro::Task<> {
        if (shell)
            co_await shell->terminateApp();
        else
            co_await announceExit(&container);
    });

    if (!windowed) {
        // Without screens the second half of start-up runs as soon as the loop starts.
        AfterFirstFrame afterFirstFrame(container, *started.shell, locales);
        QTimer::singleShot(0, &application, [&afterFirstFrame] {
            runDetached(afterFirstFrame.run(), Logger(QStringLiteral("Init")));
        });
        return QApplication::exec();
    }

    UiServices services = uiServicesOf(container);
    services.locales = &locales;
    services.exitApp = [shell = windowShell.get()] { shell->requestExit(); };
    WindowedUi ui(std::move(services), windowShell, transferUi);
    if (const std::optional<QString> failure = ui.load()) {
        std::fprintf(stderr, "Parcelo could not show its window: %s\n", qUtf8Printable(*failure));
        return kStartupFailedExitCode;
    }
    return QApplication::exec();
}

} // namespace parcelo
