/*
 * Fills the device lists that QML shows from the services' state and turns the user's edits into
 * service calls. The constructor subscribes to the services, and a change in the favorites or the
 * nearby devices rebuilds the affected rows from scratch instead of patching them. The invokable
 * methods validate the row or the service and then hand a coroutine to runDetached, because QML
 * does not wait for them. They leave the models alone: a finished edit becomes visible when the
 * service reports its new state.
 */
#include "ui/screens/devices/devicescontroller.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "i18n/localescope.h"
#include "net/discovery/discoveryservice.h"
#include "net/nearby/nearbydevicesservice.h"
#include "net/server/serverservice.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/pairing/pairingservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/devices/devicerules.h"
#include "ui/screens/devices/paireddeviceeditor.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/text/peertext.h"

namespace parcelo {

namespace {

// The logger is built on first use and lives until the program ends, so coroutines that finish
// late can still hold the reference.
const Logger &devicesLogger()
{
    static const Logger logger(QStringLiteral("DevicesPage"));
    return logger;
}

} // namespace

DevicesController::DevicesController(UiContext &ui)
    : m_ui(ui)
    , m_paired(this)
    , m_unpaired(this)
{
    const UiServices &services = ui.services();
    if (services.ownDevice) {
        connect(new StateChangeSignal(*services.ownDevice, this), &StateChangeSignal::changed, this,
            &DevicesController::ownDeviceChanged);
    }
    // The unpaired list is computed from the favorites as well as from the nearby devices, so a
    // change in the favorites has to rebuild both lists.
    if (services.favorites) {
        connect(new StateChangeSignal(*services.favorites, this), &StateChangeSignal::changed, this,
            [this] {
                refreshPaired();
                refreshUnpaired();
            });
    }
    if (services.nearbyDevices) {
        connect(new StateChangeSignal(*services.nearbyDevices, this), &StateChangeSignal::changed,
            this, &DevicesController::refreshUnpaired);
    }
    // The connections above react to changes only, so state that already exists is read once here.
    refreshPaired();
    refreshUnpaired();
}

DevicesController *DevicesController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<DevicesController>(qml);
}

QString DevicesController::ownAlias() const
{
    const auto *own = m_ui.services().ownDevice;
    return own ? own->state().alias : QStringLiteral("-");
}

bool DevicesController::isScanning() const
{
    return m_scanning;
}

QList<FavoriteDevice> DevicesController::favorites() const
{
    // A missing service and a service whose state is still null both give an empty list. Callers
    // get their own QList, which stays the same while the service changes.
    const FavoriteDevicesService *service = m_ui.services().favorites;
    if (!service || !service->state())
        return {};
    return *service->state();
}

void DevicesController::refreshPaired()
{
    QList<DeviceRow> rows;
    for (const FavoriteDevice &device : favorites())
        rows.append({device.fingerprint, displayNameOf(device), deviceTypeGlyph(device.deviceType),
            device.ip});
    m_paired.setRows(std::move(rows));
}

void DevicesController::refreshUnpaired()
{
    const NearbyDevicesService *nearby = m_ui.services().nearbyDevices;
    const NearbyDevicesState state = nearby ? nearby->state() : NearbyDevicesState {};
    // Kept in the same order as the rows built below, because pairWithNearby() uses the row number
    // as an index into this list. The two must be replaced together.
    m_unpairedDevices = unpairedDevices(state, favorites());
    QList<DeviceRow> rows;
    for (const Device &device : std::as_const(m_unpairedDevices))
        rows.append(
            {device.fingerprint, device.alias, deviceTypeGlyph(device.deviceType), device.ip});
    m_unpaired.setRows(std::move(rows));
    // This runs on every nearby or favorites change, so the flag is compared first to avoid
    // needless signals. It is stored before the signal, as handlers read isScanning().
    if (state.scanningNow != m_scanning) {
        m_scanning = state.scanningNow;
        Q_EMIT scanningChanged();
    }
}

QVariantMap DevicesController::listLayout(
    qreal windowWidth, qreal pageWidth, bool asTab, bool rightToLeft) const
{
    const DevicesListLayout layout
        = devicesListLayout(windowWidth, pageInsetsOf(pageWidth, {}, asTab, rightToLeft));
    return {{QStringLiteral("wide"), layout.wide}, {QStringLiteral("cardStyle"), layout.cardStyle},
        {QStringLiteral("left"), layout.left}, {QStringLiteral("right"), layout.right},
        {QStringLiteral("top"), layout.top}, {QStringLiteral("bottom"), layout.bottom}};
}

bool DevicesController::pairingPageCompact(qreal pageHeight) const
{
    return isPairingPageCompact(pageHeight);
}

void DevicesController::editOwnName()
{
    runDetached(runEditOwnName(), devicesLogger());
}

// The order matters: the name is stored, the server restarts under it, the values the server
// reports are stored, and only then are the nearby devices cleared and searched for again.
QCoro::Task<> DevicesController::runEditOwnName()
{
    // A copy of the service pointers, used after each wait below.
    const UiServices services = m_ui.services();
    if (!services.settings)
        co_return;
    // A snapshot from before the dialog opens. The comparison with the entered name and the port
    // of the restart both use it, even if the settings change while the dialog is open.
    const SettingsState settings = services.settings->state();
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    const std::optional<QString> entered = co_await showTextInputDialog(
        &m_ui.navigator(), texts->settings().deviceName(), settings.deviceName);
    // A cancelled dialog, an empty text and an unchanged name all end here, without a server
    // restart.
    if (!entered || entered->isEmpty() || *entered == settings.deviceName)
        co_return;
    co_await services.settings->setDeviceName(*entered);
    if (!services.server)
        co_return;
    // Declared outside the try block because the result is used after it. If the restart throws,
    // the new name stays stored, but the nearby list is neither cleared nor scanned.
    std::optional<ServerState> restarted;
    try {
        restarted = co_await services.server->restartWith(*entered, settings.port);
    } catch (const std::exception &e) {
        // The home page's server-error entry shows the stopped server.
        devicesLogger().warning(QStringLiteral("Server restart under the new name failed"),
            QString::fromUtf8(e.what()));
        co_return;
    }
    // The server's own alias and port win over the requested ones, so the settings match what it
    // runs with. Without a returned state nothing is written back, yet the clearing and the scan
    // still happen.
    if (restarted) {
        co_await services.settings->setDeviceName(restarted->alias);
        co_await services.settings->setPort(restarted->port);
    }
    if (services.nearbyDevices)
        services.nearbyDevices->clearDevices();
    // Detached, so that the rename counts as finished without waiting for the scan.
    if (services.discovery)
        runDetached(services.discovery->smartScan(true), devicesLogger());
}

// The row is resolved to a device before the dialog opens, so reordering the list meanwhile cannot
// redirect the edit. With three favorites, rows 0 to 2 are accepted, and -1 or 3 does nothing.
void DevicesController::editPaired(int row)
{
    const QList<FavoriteDevice> list = favorites();
    if (row >= 0 && row < list.size())
        runDetached(runEditPaired(list.at(row)), devicesLogger());
}

QCoro::Task<> DevicesController::runEditPaired(FavoriteDevice device)
{
    FavoriteDevicesService *service = m_ui.services().favorites;
    const std::optional<FavoriteDevice> edited
        = co_await showPairedDeviceDialog(&m_ui.navigator(), std::move(device));
    if (edited && service)
        co_await service->addOrReplace(*edited);
}

void DevicesController::removePaired(QQuickItem *page, int row)
{
    const QList<FavoriteDevice> list = favorites();
    if (row >= 0 && row < list.size())
        runDetached(runRemovePaired(page, list.at(row)), devicesLogger());
}

// The page is held by a QPointer, which turns null if the item is destroyed while the dialog is
// open. The device is a copy and is removed by fingerprint, so its row may have changed by then.
QCoro::Task<> DevicesController::runRemovePaired(QPointer<QQuickItem> page, FavoriteDevice device)
{
    FavoriteDevicesService *service = m_ui.services().favorites;
    const TextCatalogPtr texts = m_ui.localeScope().catalog();
    const std::optional<bool> yes = co_await showConfirmDialog(&m_ui.navigator(),
        texts->confirm().deleteOne(isolatePeerText(displayNameOf(device))),
        texts->confirm().cannotUndo());
    // A dialog dismissed without an answer gives no value and counts as a no.
    if (!yes.value_or(false) || !page || !service)
        co_return;
    co_await service->remove(device.fingerprint);
}

void DevicesController::reorder(int from, int to)
{
    if (FavoriteDevicesService *service = m_ui.services().favorites)
        runDetached(service->move(from, to), devicesLogger());
}

void DevicesController::scanOnOpen()
{
    if (DiscoveryService *discovery = m_ui.services().discovery)
        runDetached(discovery->smartScan(), devicesLogger());
}

// Indexes the list saved by the last refreshUnpaired(), not the service's current state, because
// the row number refers to what was on screen. With two rows, 0 and 1 are valid; -1 and 2 are
// ignored.
void DevicesController::pairWithNearby(int row)
{
    if (row < 0 || row >= m_unpairedDevices.size())
        return;
    if (PairingService *pairing = m_ui.services().pairing)
        runDetached(pairing->requestPairing(m_unpairedDevices.at(row), false), devicesLogger());
}

} // namespace parcelo
