#pragma once

#include "app/appcontainer.h"
#include "app/dynamiccolors.h"
#include "core/async/clock.h"
#include "core/persistence/persistenceservice.h"
#include "core/records/storedsecuritycontext.h"
#include "core/settings/thememode.h"
#include "ui/context/desktopshell.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class LocaleSettings;
class TransferUi;

// The decoded-image cache of the UI holds at most this many bytes (128 MiB).
inline constexpr qint64 kImageCacheBytes = 134'217'728;

// What start-up takes from outside. Every member may stay empty: start-up then uses the
// real one (headless shell, system colours, standard folders, the HTTPS show request).
struct StartupOptions
{
    std::shared_ptr<DesktopShell> shell;
    std::shared_ptr<DynamicColorSource> colors;
    PersistenceOptions persistence;
    // Asks an instance already running on this computer to show its window; true when it did.
    std::function<QCoro::Task<bool>(int port, StoredSecurityContext identity)>
        askRunningInstanceToShow;
    // Answers the transfer prompts; none: the headless one, which declines them.
    std::shared_ptr<TransferUi> transferUi;
    // Paces a second start's show requests; none: the system clock.
    Clock *clock = nullptr;
};

// A start that finds its preferences folder held by a running instance asks that one to
// show its window, trying again at this interval for this long while it is still starting.
inline constexpr std::chrono::milliseconds kSecondStartRetryInterval {250};
inline constexpr std::chrono::milliseconds kSecondStartPatience {10'000};

// A start-up that goes on: the container and the shell that the UI runs with.
struct StartedApp
{
    std::unique_ptr<AppContainer> container;
    std::shared_ptr<DesktopShell> shell;
};

// The window's appearance for a stored theme mode: "system" follows the system.
WindowBrightness windowBrightnessFor(ThemeMode mode, WindowBrightness system);

// Root level from the switches ("-v"/"--verbose": everything, else INFO and above) and
// one listener that prints every record on the console.
void configureLogging(const QStringList &arguments);

// The first half of start-up, after the application object exists: logging, preferences
// (with language, migration and identity), plural rules, the single-instance check, tray
// and window, the state container. The locale service is the caller's (it lives as long as
// the process) and gets the stored language.
// Returns nothing when this start is not the instance: either the preferences folder is
// held by another process (then this start writes nothing, asks that one to show itself,
// retrying while it starts, and logs the outcome), or another instance answered the show
// request; nothing else has been set up then. Errors of the preferences store or the
// translations propagate. (No default for options: an aggregate built as a default argument
// inside a co_await is destroyed twice by g++ 12.)
QCoro::Task<std::optional<StartedApp>> initApp(
    QStringList arguments, LocaleSettings &locales, StartupOptions options);

} // namespace parcelo
