/*
 * Backs the settings page: getters read the settings state afresh on each call, and setters start
 * a detached coroutine that writes through the settings service, so a new value reaches the page
 * through the service's state change and the changed signal, not through the setter. Edits that
 * need an answer open a dialog through the navigator; a new device name or network setup then ends
 * in restartServer. A service pointer may be null and is checked before use. Coroutines that touch
 * the controller or the asking item after a wait hold QPointers to them, as either may be gone by
 * then.
 */
#include "settingscontroller.h"

#include "core/async/clock.h"
#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "core/util/errortext.h"
#include "core/util/platform.h"
#include "i18n/localescope.h"
#include "net/discovery/discoveryservice.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/server/serverservice.h"
#include "settingsrules.h"
#include "ui/context/desktopshell.h"
#include "ui/context/uicontext.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/navigation/navigator.h"

#include <QDesktopServices>
#include <QUrl>
#include <chrono>

// PARCELO_CONTACT_URL and PARCELO_HOMEPAGE_URL come from the build (ui/screens/CMakeLists.txt).

namespace parcelo {

namespace {

const Logger &settingsLogger()
{
    static const Logger logger(QStringLiteral("SettingsPage"));
    return logger;
}

// Stores one switch without waiting; a failed write is logged (the switch keeps showing
// the stored value, as the state did not change).
void store(QCoro::Task<> task)
{
    runDetached(std::move(task), settingsLogger(), QStringLiteral("Failed to store a setting"));
}

// Calls a method of a QML item by name. The call is queued, so it runs from the event loop and not
// in the middle of the coroutine that asks for it. An invalid value means the method takes no
// argument, as with close(); answer() gets one QVariant.
void closeView(const QPointer<QObject> &view, const char *method, QVariant value = {})
{
    if (!view)
        return;
    if (value.isValid())
        QMetaObject::invokeMethod(view, method, Qt::QueuedConnection, Q_ARG(QVariant, value));
    else
        QMetaObject::invokeMethod(view, method, Qt::QueuedConnection);
}

} // namespace

SettingsController::SettingsController(UiContext &ui)
    : m_ui(ui)
{
    // Both watchers feed the one changed signal, so a change in either service makes QML read
    // again every property that notifies with it. They are children of this controller and are
    // deleted with it.
    if (SettingsService *settings = ui.services().settings) {
        auto *watch = new StateChangeSignal(*settings, this);
        connect(watch, &StateChangeSignal::changed, this, &SettingsController::changed);
    }
    if (ServerService *server = ui.services().server) {
        auto *watch = new StateChangeSignal(*server, this);
        connect(watch, &StateChangeSignal::changed, this, &SettingsController::changed);
    }
}

SettingsController::~SettingsController() = default;

// QML takes the singleton from this factory, since the constructor needs a UiContext and cannot be
// called without arguments.
SettingsController *SettingsController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<SettingsController>(qml);
}

SettingsState SettingsController::state() const
{
    const SettingsService *settings = m_ui.services().settings;
    // Without a settings service the getters show the defaults of a fresh SettingsState.
    return settings ? settings->state() : SettingsState {};
}

int SettingsController::themeIndex() const
{
    // The position in the same list that setThemeIndex reads, so the two stay inverse to each
    // other; a mode absent from the list would give -1.
    return int(themeModeOrder().indexOf(state().themeMode));
}

int SettingsController::accentKind() const
{
    return int(accentKindOf(state().primaryColor));
}

QColor SettingsController::accentSwatch() const
{
    // fromRgba keeps the alpha byte of the stored value, which fromRgb would ignore.
    return QColor::fromRgba(
        accentColorShown(state().primaryColor, m_ui.services().dynamicSeed).argb);
}

QString SettingsController::accentHex() const
{
    return hexCodeOf(accentColorShown(state().primaryColor, m_ui.services().dynamicSeed));
}

QVariantList SettingsController::accentPalette() const
{
    // hexCodeOf gives six bare digits; the leading # makes them a text that QML can turn into a
    // colour.
    const auto code = [](ArgbColor color) { return QVariant(QLatin1Char('#') + hexCodeOf(color)); };
    QVariantList swatches;
    // The namespace is needed: inside this method the bare name means the member itself, which
    // would call itself without end.
    for (const AccentSwatch &swatch : parcelo::accentPalette()) {
        QVariantList shades;
        QStringList shadeNames;
        // Both lists are filled in the same pass, so shadeNames[i] belongs to shades[i].
        for (qsizetype i = 0; i < swatch.shades.size(); ++i) {
            shades.append(code(swatch.shades.at(i)));
            shadeNames.append(accentShadeName(swatch, i));
        }
        swatches.append(QVariantMap {{QStringLiteral("main"), code(swatch.main)},
            {QStringLiteral("name"), swatch.name}, {QStringLiteral("shades"), shades},
            {QStringLiteral("shadeNames"), shadeNames}});
    }
    return swatches;
}

bool SettingsController::isDesktopBuild() const
{
    return isDesktop();
}

bool SettingsController::serverRunning() const
{
    const ServerService *server = m_ui.services().server;
    // The server counts as running while its state holds a value.
    return server && server->state().has_value();
}

// Builds a setter that forwards to the settings method of the same name, so both classes must
// spell it alike: setUploadInfo(true) becomes store(settings->setUploadInfo(true)). Without a
// settings service the call does nothing.
#define PARCELO_SWITCH(Name)                                                                       \
    void SettingsController::Name(bool value)                                                      \
    {                                                                                              \
        if (SettingsService *settings = m_ui.services().settings)                                  \
            store(settings->Name(value));                                                          \
    }
PARCELO_SWITCH(setFilePreviews)
PARCELO_SWITCH(setDeleteSaved)
PARCELO_SWITCH(setOverwriteExisting)
PARCELO_SWITCH(setUploadInfo)
PARCELO_SWITCH(setHideUnpaired)
PARCELO_SWITCH(setBlockUnpaired)
PARCELO_SWITCH(setCloseToTray)
#undef PARCELO_SWITCH

void SettingsController::setGridView(bool value)
{
    SettingsService *settings = m_ui.services().settings;
    if (!settings)
        return;
    // The values come in as parameters, not captures: a coroutine copies its parameters into its
    // own frame, while captures would stay in the lambda object, which is gone once this method
    // returns.
    auto both = [](SettingsService *settings, bool value) -> QCoro::Task<> {
        // The writes run one after the other; if the first throws, the second is not tried.
        co_await settings->setGridView(value);
        co_await settings->setUploadGridView(value);
    };
    store(both(settings, value));
}

void SettingsController::setThemeIndex(int index)
{
    // Also keeps a -1, as a selector without a choice gives, away from at(), which needs an index
    // within the list.
    if (index < 0 || index >= themeModeOrder().size())
        return;
    runDetached(runSetThemeMode(themeModeOrder().at(index)), settingsLogger(),
        QStringLiteral("Failed to change the theme"));
}

QCoro::Task<> SettingsController::runSetThemeMode(ThemeMode mode)
{
    // Taken before the first wait, because m_ui is a member and may be read afterwards only if the
    // controller still lives.
    QPointer<SettingsController> self(this);
    SettingsService *settings = m_ui.services().settings;
    if (!settings)
        co_return;
    co_await settings->setThemeMode(mode);
    // The screens restyle at once; the native window follows once their change has settled.
    co_await Clock::system().sleep(std::chrono::milliseconds(500));
    // Half a second is long enough for the controller to be destroyed or the navigator to be
    // unmounted; the mode is stored by then, so only the window's own change is dropped.
    if (!self || !m_ui.navigator().isMounted())
        co_return;
    if (DesktopShell *shell = m_ui.services().shell)
        co_await shell->syncWindowBrightness();
}

void SettingsController::setAutostart(QObject *page, bool value)
{
    runDetached(runSetAutostart(QPointer<QObject>(page), value), settingsLogger(),
        QStringLiteral("Failed to edit autostart"));
}

QCoro::Task<> SettingsController::runSetAutostart(QPointer<QObject> page, bool value)
{
    QPointer<SettingsController> self(this);
    // Both service pointers are fetched before the first wait, so the work after it reaches them
    // without going through the controller.
    SettingsService *settings = m_ui.services().settings;
    DesktopShell *shell = m_ui.services().shell;
    if (!settings)
        co_return;
    // The setting is stored first and stays as set whatever the system answers.
    co_await settings->setAutostart(value);
    // Starts as true so that a missing shell is no failure: the setting is stored and no snackbar
    // appears.
    bool applied = true;
    try {
        if (shell)
            applied = co_await shell->applyAutostart(value);
    } catch (...) {
        // Caught here so that the snackbar below is still reached: an exception and a false answer
        // both end there, but only the exception is logged by this coroutine.
        settingsLogger().warning(
            QStringLiteral("Failed to edit autostart"), errorText(std::current_exception()));
        applied = false;
    }
    if (!applied && self && page)
        m_ui.navigator().showErrorSnackBar(QStringLiteral("Failed to edit autostart"));
}

QCoro::Task<> SettingsController::restartServer(
    QPointer<QObject> page, std::optional<int> port, std::optional<QString> alias)
{
    QPointer<SettingsController> self(this);
    // Services and settings are copied up front, so the restart can run to its end after the
    // controller has gone; m_ui is used again only behind the check of self.
    const UiServices services = m_ui.services();
    const SettingsState current = state();
    // Only nullopt falls back to the stored value. A name edit passes an alias and no port, a
    // network edit a port and no alias.
    const QString useAlias = alias.value_or(current.deviceName);
    const int usePort = port.value_or(current.port);
    try {
        if (services.server) {
            std::optional<ServerState> started
                = co_await services.server->restartWith(useAlias, usePort);
            // Store what the server really uses: the trimmed name or the computer's, a
            // valid port.
            if (started && services.settings) {
                co_await services.settings->setDeviceName(started->alias);
                co_await services.settings->setPort(started->port);
            }
        }
        // An exception from the restart or the writes skips this part, but a restart that returned
        // no state does not. The list is cleared before multicast restarts, so devices that answer
        // the new round are not wiped again.
        if (services.nearbyDevices) {
            services.nearbyDevices->clearDevices();
            co_await services.nearbyDevices->restartMulticast();
        }
        // Not awaited: callers need not wait for the scan, and an error in it goes to the detached
        // runner instead of the catch below.
        if (services.discovery)
            runDetached(services.discovery->smartScan(true), settingsLogger());
    } catch (...) {
        // The exception ends here, so callers that await this method see a normal return even
        // after a failed restart.
        const QString failure = errorText(std::current_exception());
        settingsLogger().warning(QStringLiteral("Failed to restart the server"), failure);
        if (self && page)
            m_ui.navigator().showErrorSnackBar(failure);
    }
}

void SettingsController::editDeviceName(QObject *page)
{
    runDetached(runEditDeviceName(QPointer<QObject>(page)), settingsLogger());
}

QCoro::Task<> SettingsController::runEditDeviceName(QPointer<QObject> page)
{
    QPointer<SettingsController> self(this);
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    const QString current = state().deviceName;
    const std::optional<QString> answer = co_await showTextInputDialog(
        QPointer<Navigator>(&m_ui.navigator()), texts->settings().deviceName(), current);
    // No answer or an empty one leaves both the setting and the server as they are.
    if (!self || !answer || answer->isEmpty())
        co_return;
    // An unchanged name ends here only while the server runs; when it is stopped, confirming the
    // same name still goes on to the restart.
    if (*answer == current && serverRunning())
        co_return;
    // Stored as the dialog gives it; the server trims what it announces.
    if (SettingsService *settings = m_ui.services().settings)
        co_await settings->setDeviceName(*answer);
    // The stored name may change once more in there, since restartServer writes back the alias the
    // server started with.
    if (self)
        co_await restartServer(page, std::nullopt, *answer);
}

void SettingsController::editNetwork(QObject *page)
{
    runDetached(runEditNetwork(QPointer<QObject>(page)), settingsLogger());
}

QCoro::Task<> SettingsController::runEditNetwork(QPointer<QObject> page)
{
    QPointer<SettingsController> self(this);
    const SettingsState current = state();
    RouteRequest request;
    request.module = QStringLiteral("Parcelo.Screens");
    request.type = QStringLiteral("NetworkSettingsDialog");
    request.properties = {
        {QStringLiteral("port"), current.port},
        {QStringLiteral("multicastGroupText"), multicastGroupText(current)},
        {QStringLiteral("scanIpRange"), current.scanIpRange.value_or(QString())},
        {QStringLiteral("multicastScan"), current.multicastScan},
        {QStringLiteral("mdnsScan"), current.mdnsScan},
        {QStringLiteral("fullNetScan"), current.fullNetScan},
    };
    // Waits here while the dialog is open. On OK, saveNetwork stores the fields and then answers
    // with the port, so the port is all that the restart needs; an answer that is no number means
    // no restart.
    const std::optional<QVariant> answer = co_await m_ui.navigator().open(std::move(request));
    if (!self || !answer || !answer->canConvert<int>())
        co_return;
    co_await restartServer(page, answer->toInt(), std::nullopt);
}

QString SettingsController::saveNetwork(QObject *dialog, const QString &portText,
    const QString &groupText, const QString &rangeText, bool multicastScan, bool mdnsScan,
    bool fullNetScan)
{
    // Only the group can be refused here. An unreadable port has already become the fallback port,
    // and a bad range is dealt with after the other fields are stored.
    const NetworkDialogValues values = readNetworkDialog(portText, groupText, rangeText);
    if (!isMulticastGroup(values.group))
        return m_ui.localeScope().catalog()->network().multicastHint();
    runDetached(runSaveNetwork(QPointer<QObject>(dialog), values.port, values.group,
                    values.multicastPort, values.range, multicastScan, mdnsScan, fullNetScan),
        settingsLogger(), QStringLiteral("Failed to store the network settings"));
    // The empty text says only that the group was accepted; the writes may still be running, and
    // the dialog learns of their end through answer().
    return QString();
}

QCoro::Task<> SettingsController::runSaveNetwork(QPointer<QObject> dialog, int port, QString group,
    std::optional<int> multicastPort, QString range, bool multicastScan, bool mdnsScan,
    bool fullNetScan)
{
    QPointer<SettingsController> self(this);
    SettingsService *settings = m_ui.services().settings;
    if (!settings)
        co_return;
    // Each step only while the dialog is still shown.
    if (!dialog)
        co_return;
    // The writes are separate, not one transaction: a dialog closed during the write of the group
    // leaves the port and the group stored and skips the rest.
    co_await settings->setPort(port);
    if (!dialog)
        co_return;
    co_await settings->setMulticastGroup(group);
    if (!dialog)
        co_return;
    // Named locals: g++ 12 destroys a conditional's temporary in a co_await twice.
    std::optional<qint64> storedMulticastPort;
    if (multicastPort)
        storedMulticastPort = *multicastPort;
    // An empty optional is passed on too, for a group typed without a port, so this field is
    // written on each save.
    co_await settings->setMulticastPort(storedMulticastPort);
    if (!dialog)
        co_return;
    co_await settings->setMulticastScan(multicastScan);
    if (!dialog)
        co_return;
    co_await settings->setMdnsScan(mdnsScan);
    if (!dialog)
        co_return;
    co_await settings->setFullNetScan(fullNetScan);
    // From here the controller is needed as well, because the snackbar goes through m_ui.
    if (!dialog || !self)
        co_return;
    if (!isAcceptedIpRange(range)) {
        // The range stays as stored; the other values are kept and the dialog closes.
        m_ui.navigator().showErrorSnackBar(m_ui.localeScope().catalog()->errors().invalidIpRange());
    } else {
        // An empty field is stored as no range, not as an empty text; runEditNetwork turns it back
        // into an empty text for the dialog.
        std::optional<QString> storedRange;
        if (!range.isEmpty())
            storedRange = range;
        co_await settings->setScanIpRange(storedRange);
    }
    // Reached with a refused range too. This port is the answer that runEditNetwork waits for and
    // hands to restartServer.
    closeView(dialog, "answer", QVariant(port));
}

void SettingsController::editPassword(QObject *page)
{
    Q_UNUSED(page);
    RouteRequest request;
    request.module = QStringLiteral("Parcelo.Screens");
    request.type = QStringLiteral("PasswordDialog");
    // The dialog learns only whether a password is set, not its hash. Nothing waits for an answer
    // here, as its OK comes back through savePassword.
    request.properties = {{QStringLiteral("hasPassword"), passwordSet()}};
    m_ui.navigator().show(std::move(request));
}

void SettingsController::savePassword(
    QObject *dialog, bool lockEnabled, const QString &text, bool keepStored)
{
    SettingsService *settings = m_ui.services().settings;
    const PasswordOutcome outcome = passwordOutcome(lockEnabled, text.isEmpty(), keepStored);
    // With the lock on, an empty field and no stored password to keep, nothing is done and the
    // dialog stays open.
    if (outcome == PasswordOutcome::nothing || !settings)
        return;
    QPointer<QObject> shown(dialog);
    if (outcome == PasswordOutcome::keep) {
        closeView(shown, "close");
        return;
    }
    // Parameters instead of captures, for the same reason as in setGridView: they live in the
    // coroutine's frame.
    auto run = [](SettingsService *settings, std::optional<QString> secret,
                   QPointer<QObject> shown) -> QCoro::Task<> {
        co_await settings->setPassword(std::move(secret));
        // A moved-from optional still holds a value, so it is emptied explicitly once the write is
        // over.
        secret.reset();
        // Reached only if the write did not throw; after a failed one the dialog stays open.
        closeView(shown, "close");
    };
    // The text goes to the settings, which keep only its hash; never into a log line.
    runDetached(
        run(settings,
            outcome == PasswordOutcome::store ? std::optional<QString>(text) : std::nullopt, shown),
        settingsLogger(), QStringLiteral("Failed to store the password"));
}

void SettingsController::editAccentColor(QObject *page)
{
    Q_UNUSED(page);
    const std::optional<ArgbColor> stored = state().primaryColor;
    RouteRequest request;
    request.module = QStringLiteral("Parcelo.Screens");
    request.type = QStringLiteral("AccentColorDialog");
    // The flag is needed because a colour alone cannot say that none was stored; the transparent
    // one is just a filler. Cancel hands such a pair to restoreAccentColor.
    request.properties = {
        {QStringLiteral("hasInitialColor"), stored.has_value()},
        {QStringLiteral("initialColor"),
            stored ? QColor::fromRgba(stored->argb) : QColor(Qt::transparent)},
    };
    m_ui.navigator().show(std::move(request));
}

void SettingsController::setAccentColor(const QColor &color)
{
    // Takes the low 24 bits and sets alpha to FF, so a half transparent 0x802196F3 is stored as
    // 0xFF2196F3, the same form that parseHexColor gives and the palette uses.
    if (SettingsService *settings = m_ui.services().settings)
        store(settings->setPrimaryColor(ArgbColor {0xFF000000u | (color.rgb() & 0xFFFFFFu)}));
}

void SettingsController::clearAccentColor()
{
    if (SettingsService *settings = m_ui.services().settings)
        store(settings->setPrimaryColor(std::nullopt));
}

bool SettingsController::setAccentHex(const QString &code)
{
    const std::optional<ArgbColor> color = parseHexColor(code);
    // False means only that the text is no colour. A valid code returns true before the write has
    // ended, and also without a settings service.
    if (!color)
        return false;
    if (SettingsService *settings = m_ui.services().settings)
        store(settings->setPrimaryColor(*color));
    return true;
}

void SettingsController::toggleDynamicColor()
{
    if (SettingsService *settings = m_ui.services().settings)
        store(settings->setPrimaryColor(toggledDynamicColor(state().primaryColor)));
}

void SettingsController::restoreAccentColor(bool hadColor, const QColor &color)
{
    if (hadColor)
        setAccentColor(color);
    else
        clearAccentColor();
}

int SettingsController::accentSwatchOf(const QColor &color) const
{
    // The alpha byte takes part in the comparison, so a colour that is not fully opaque is found
    // in no swatch.
    return parcelo::accentSwatchOf(ArgbColor {color.rgba()});
}

void SettingsController::openContactPage()
{
    // QStringLiteral accepts only a string literal, so the build has to define the macro with its
    // quotes.
    QDesktopServices::openUrl(QUrl(QStringLiteral(PARCELO_CONTACT_URL)));
}

void SettingsController::openHomepage()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral(PARCELO_HOMEPAGE_URL)));
}

} // namespace parcelo
