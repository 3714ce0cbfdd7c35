/*
 * Runs start-up as one coroutine that either yields a container with its shell or ends early
 * because another instance is there. The preferences are opened first, without waiting for their
 * lock: a held folder diverts to askHolderToShow(), and the later steps read the open store. On a
 * desktop a show request then goes out, and tray and window are prepared only if nobody answers
 * it. The container is built last, from what the earlier steps produced.
 */
#include "app/startup.h"

#include "app/headlessdesktopshell.h"
#include "app/readdeviceinfo.h"
#include "app/shellwindowpresenter.h"
#include "app/startupswitches.h"
#include "core/log/logger.h"
#include "core/persistence/persistenceerror.h"
#include "core/util/allocator.h"
#include "core/util/errortext.h"
#include "core/util/platform.h"
#include "i18n/localelanguageswitcher.h"
#include "i18n/localescope.h" // LocaleSettings holds a QPointer to it
#include "i18n/localesettings.h"
#include "net/http/showrequest.h"

#include <exception>

namespace parcelo {

namespace {

const Logger &initLogger()
{
    static const Logger logger(QStringLiteral("Init"));
    return logger;
}

// The start of a process that found the preferences folder held: the instance that holds
// it is asked to show its window, again and again while it may still be starting (its
// server comes up after its first frame). Reads the store only; writes nothing.
QCoro::Task<> askHolderToShow(PersistenceOptions options, qint64 holderPid,
    std::function<QCoro::Task<bool>(int, StoredSecurityContext)> askToShow, Clock &clock)
{
    const QString holder = holderPid > 0 ? QStringLiteral("process %1").arg(holderPid)
                                         : QStringLiteral("another process");
    const QString folder = PersistenceService::configFolder(options);
    // The deadline is checked after a try, so at least one request is made. If tries took no time
    // they would fall at 0, 250, 500 ms and so on up to 10,000 ms, 41 in all; a slow try is not
    // cut short here and can overrun the deadline.
    const Clock::TimePoint deadline = clock.now() + kSecondStartPatience;
    for (;;) {
        bool answered = false;
        try {
            // Read afresh in each round, because a holder that is still starting may store its
            // identity between two tries.
            const HeldStoreContact contact = PersistenceService::readHeldStore(options);
            // A holder on its first start may not have stored its identity yet.
            if (contact.identity) {
                const StoredSecurityContext identity = *contact.identity;
                answered = co_await askToShow(contact.port, identity);
            }
        } catch (...) {
            answered = false; // not reachable (yet)
        }
        if (answered) {
            initLogger().info(
                QStringLiteral("Parcelo already runs on the preferences in %1 (%2); it was asked "
                               "to show its window, and this start ends")
                    .arg(folder, holder));
            co_return;
        }
        if (clock.now() >= deadline)
            break;
        co_await clock.sleep(kSecondStartRetryInterval);
    }
    initLogger().warning(
        QStringLiteral("Parcelo already runs on the preferences in %1 (%2) but did not answer "
                       "the request to show its window; this start ends")
            .arg(folder, holder));
}

} // namespace

WindowBrightness windowBrightnessFor(ThemeMode mode, WindowBrightness system)
{
    // A stored dark on a light system gives dark; the system mode leaves the switch and returns
    // the value passed in.
    switch (mode) {
    case ThemeMode::dark:
        return WindowBrightness::dark;
    case ThemeMode::light:
        return WindowBrightness::light;
    case ThemeMode::system:
        break;
    }
    return system;
}

void configureLogging(const QStringList &arguments)
{
    Logger::setRootLevel(hasVerboseSwitch(arguments) ? LogLevel::All : LogLevel::Info);
    Logger::setListener(printLogRecord);
}

QCoro::Task<std::optional<StartedApp>> initApp(
    QStringList arguments, LocaleSettings &locales, StartupOptions options)
{
    keepFreedBuffersForReuse();
    configureLogging(arguments);

    // Goes to the container's services and, unless the options bring their own switcher, to the
    // store as well.
    auto languages = std::make_shared<LocaleLanguageSwitcher>(locales);
    PersistenceOptions persistenceOptions = options.persistence;
    if (!persistenceOptions.languageSwitcher)
        persistenceOptions.languageSwitcher = languages;
    // One instance per preferences folder: a folder held by another process means that
    // this is a second start, whatever the show request below would find.
    persistenceOptions.lockTimeout = std::chrono::milliseconds::zero();
    std::function<QCoro::Task<bool>(int, StoredSecurityContext)> askToShow
        = options.askRunningInstanceToShow;
    if (!askToShow)
        askToShow = &sendShowRequest;

    std::shared_ptr<PersistenceService> persistence;
    // Has a value only when the folder was held, so a holder without a usable pid (zero or less)
    // still ends this start. The pid is carried out of the handler because co_await is not allowed
    // inside a catch block; other errors pass on to the caller.
    std::optional<qint64> holderPid;
    try {
        persistence = co_await PersistenceService::open(persistenceOptions);
    } catch (const PreferencesInUseError &inUse) {
        holderPid = inUse.holderPid();
    }
    if (holderPid) {
        Clock &clock = options.clock ? *options.clock : Clock::system();
        co_await askHolderToShow(persistenceOptions, *holderPid, askToShow, clock);
        co_return std::nullopt;
    }
    initLogger().fine(QStringLiteral("Preferences open"));

    co_await locales.installDefaultPluralRules();

    std::shared_ptr<DesktopShell> shell
        = options.shell ? options.shell : std::make_shared<HeadlessDesktopShell>();
    if (isDesktop()) {
        bool answered = false;
        try {
            // This process has the store open by now, so the request uses its own stored port and
            // identity.
            const int port = persistence->settings().port;
            const StoredSecurityContext identity = persistence->getSecurityContext();
            answered = co_await askToShow(port, identity);
        } catch (...) {
            answered = false; // any failure means that no other instance runs
        }
        if (answered) {
            initLogger().fine(
                QStringLiteral("Another instance runs and was asked to show its window"));
            co_return std::nullopt;
        }

        // A failing tray costs a warning, not the start: the window steps below still run.
        std::exception_ptr trayError;
        try {
            co_await shell->initTray();
        } catch (...) {
            trayError = std::current_exception();
        }
        if (trayError)
            initLogger().warning(
                QStringLiteral("Initializing tray failed: %1").arg(errorText(trayError)));

        co_await shell->ensureWindowManager();
        // Brightness and the restored window come before showWindow(), so the window does not
        // first appear without them. A hidden start still goes through both.
        co_await shell->setWindowBrightness(
            windowBrightnessFor(persistence->settings().themeMode, shell->systemBrightness()));
        co_await shell->restoreWindow(persistence);
        if (!hasHiddenStartSwitch(arguments))
            co_await shell->showWindow();
    }

    // The cache limit applies off the desktop too.
    shell->limitImageCache(kImageCacheBytes);
    if (isDesktop())
        shell->useDesktopPageTransition();

    AppOverrides overrides;
    overrides.persistence = persistence;
    overrides.deviceRawInfo = co_await readDeviceInfo();
    overrides.arguments = arguments;
    // Chosen before the await: g++ 12 destroys a conditional's temporary twice when it is
    // built inside a co_await expression.
    std::shared_ptr<DynamicColorSource> colors = options.colors;
    if (!colors)
        colors = createSystemColorSource();
    overrides.dynamicColors = co_await detectDynamicColors(std::move(colors));

    StartedApp started;
    AppServices services;
    services.languages = languages;
    // The presenter takes its own share of the shell, so it has to be made before the shell is
    // moved into the result below; with a null shell its showAppWindow() would silently do
    // nothing.
    services.window = std::make_shared<ShellWindowPresenter>(shell);
    services.transferUi = options.transferUi;
    started.container = std::make_unique<AppContainer>(std::move(overrides), std::move(services));
    started.shell = std::move(shell);
    co_return started;
}

} // namespace parcelo
