#include "app/startup.h"

#include "app/headlessdesktopshell.h"
#include "app/readdeviceinfo.h"
#include "app/shellwindowpresenter.h"
#include "app/startupswitches.h"
#include "core/log/logger.h"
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

} // namespace

WindowBrightness windowBrightnessFor(ThemeMode mode, WindowBrightness system)
{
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

    auto languages = std::make_shared<LocaleLanguageSwitcher>(locales);
    PersistenceOptions persistenceOptions = options.persistence;
    if (!persistenceOptions.languageSwitcher)
        persistenceOptions.languageSwitcher = languages;
    const std::shared_ptr<PersistenceService> persistence
        = co_await PersistenceService::open(persistenceOptions);
    initLogger().fine(QStringLiteral("Preferences open"));

    co_await locales.installDefaultPluralRules();

    std::shared_ptr<DesktopShell> shell
        = options.shell ? options.shell : std::make_shared<HeadlessDesktopShell>();
    if (isDesktop()) {
        std::function<QCoro::Task<bool>(int, StoredSecurityContext)> askToShow
            = options.askRunningInstanceToShow;
        if (!askToShow)
            askToShow = &sendShowRequest;
        bool answered = false;
        try {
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
        co_await shell->setWindowBrightness(
            windowBrightnessFor(persistence->settings().themeMode, shell->systemBrightness()));
        co_await shell->restoreWindow(persistence);
        if (!hasHiddenStartSwitch(arguments))
            co_await shell->showWindow();
    }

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
    services.window = std::make_shared<ShellWindowPresenter>(shell);
    services.transferUi = options.transferUi;
    started.container = std::make_unique<AppContainer>(std::move(overrides), std::move(services));
    started.shell = std::move(shell);
    co_return started;
}

} // namespace parcelo
