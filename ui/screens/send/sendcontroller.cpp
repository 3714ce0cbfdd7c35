/*
 * Joins the services behind the Send tab to QML. State comes in on two paths: derive() rebuilds
 * the view from the selection, nearby devices, favorites and settings, while updateProgress()
 * matches send sessions with their progress records by address. Both end in the same two device
 * models. Actions go out to the services and leave the view alone; it follows once a service's
 * state changes. A null service is skipped, or read as empty state or default settings.
 */
#include "ui/screens/send/sendcontroller.h"

#include "core/async/rundetached.h"
#include "core/log/logger.h"
#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "net/nearby/nearbydevicesservice.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/selection/selectedfilesservice.h"
#include "transfer/send/sendservice.h"
#include "ui/context/uicontext.h"
#include "ui/screens/send/sendprompts.h"
#include "ui/screens/send/sendrules.h"
#include "ui/screens/send/uploadprogress.h"
#include "ui/shell/text/displaytext.h"
#include "ui/shell/text/texts.h"

#include <QDesktopServices>
#include <QUrl>

#ifndef PARCELO_GUIDE_URL
// The maker's guide to finding devices; a build may set its own.
#define PARCELO_GUIDE_URL "https://parcelo.example/guide"
#endif

namespace parcelo {

namespace {

const Logger &sendLogger()
{
    static const Logger logger(QStringLiteral("SendPage"));
    return logger;
}

} // namespace

SendController::SendController(UiContext &ui)
    : m_ui(ui)
{
    const UiServices &s = ui.services();
    // Without the service nothing is connected, so a slot may dereference the service it watches.
    const auto watch = [this](auto *service, auto slot) {
        if (service)
            connect(new StateChangeSignal(*service, this), &StateChangeSignal::changed, this, slot);
    };
    watch(s.selection, [this] { derive(); });
    watch(s.nearbyDevices, [this] { derive(); });
    watch(s.favorites, [this] { derive(); });
    // m_settings holds the values the last derive() used, so comparing against it tells whether a
    // change concerns this tab.
    watch(s.settings, [this] {
        if (SendSettings::of(m_ui.services().settings->state()) != m_settings)
            derive();
    });
    watch(s.send, [this] { updateProgress(); });
    watch(s.transferProgress, [this] { updateProgress(); });
    // Runs before derive() so that both models already hold the progress map when setDevices()
    // builds their first rows.
    updateProgress();
    derive();
}

SendController::~SendController() = default;

SendController *SendController::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<SendController>(qml);
}

// Reads every state afresh instead of patching the old view, so it need not know which service
// changed.
void SendController::derive()
{
    const UiServices &s = m_ui.services();
    m_settings = s.settings ? SendSettings::of(s.settings->state()) : SendSettings {};
    const QList<CrossFile> files = s.selection ? *s.selection->state() : QList<CrossFile> {};
    const QList<FavoriteDevice> favorites
        = s.favorites ? *s.favorites->state() : QList<FavoriteDevice> {};
    const NearbyDevicesState nearby
        = s.nearbyDevices ? s.nearbyDevices->state() : NearbyDevicesState {};
    // Has to be compared before the next line replaces m_view, or the old list would be gone.
    const bool filesMoved = files != m_view.files;
    m_view = deriveSendViewState(files, nearby, favorites, m_settings);
    ++m_derivations;

    const PairedLookup paired(m_view.favorites);
    m_visible.setDevices(m_view.visibleDevices, paired);
    m_hidden.setDevices(m_view.hiddenDevices, paired);
    // The sum is rebuilt only for a changed list. On the first run an empty selection equals the
    // initial one, so filesChanged is not sent and the total stays 0.
    if (filesMoved) {
        m_totalBytes = 0;
        for (const CrossFile &file : m_view.files)
            m_totalBytes += file.size;
        Q_EMIT filesChanged();
    }
    // Comes last, so handlers find the models and the total already updated. It is sent after each
    // derivation, even if the view came out equal.
    Q_EMIT viewChanged();
}

// Builds a complete map each time: an address missing from it loses its progress in both models,
// which is how a finished or removed session disappears from its row.
void SendController::updateProgress()
{
    const UiServices &s = m_ui.services();
    QHash<QString, TransferProgressInfo> byIp;
    if (s.send) {
        const SendSessionMap sessions = s.send->state();
        const TransferProgressMap progress
            = s.transferProgress ? s.transferProgress->state() : TransferProgressMap {};
        for (const SendSessionState &session : *sessions) {
            if (byIp.contains(session.target.ip))
                continue; // the first session of an address counts
            // Compares addresses of objects, not values, so it relies on sessionForDevice()
            // returning a pointer into this same map. If the chosen session yields no progress
            // info, no other session of that address takes its place.
            const SendSessionState *first = sessionForDevice(*sessions, session.target.ip);
            if (first != &session)
                continue;
            // Stays null without a progress service or a record for the session;
            // uploadProgressInfo() then has only the session to go by.
            const TransferProgress *record = nullptr;
            if (progress) {
                if (const auto at = progress->constFind(session.sessionId); at != progress->cend())
                    record = &*at;
            }
            if (const auto info = uploadProgressInfo(
                    session, record, transferProfileFor(session.target, /*thisIsDesktop=*/true)))
                byIp.insert(session.target.ip, *info);
        }
    }
    m_visible.setProgress(byIp);
    m_hidden.setProgress(byIp);
}

QList<int> SendController::hiddenDeviceTypes() const
{
    QList<int> types;
    for (DeviceType type : m_view.hiddenDeviceTypes)
        types.append(int(type));
    return types;
}

// Looks the address up in the current view, visible devices first. A device that has left both
// lists since the row was drawn is ignored.
void SendController::tapDevice(const QString &ip)
{
    SendService *send = m_ui.services().send;
    if (!send)
        return;
    std::optional<Device> device;
    for (const QList<Device> *list : {&m_view.visibleDevices, &m_view.hiddenDevices}) {
        for (const Device &d : *list) {
            if (d.ip == ip) {
                device = d;
                break;
            }
        }
        if (device)
            break;
    }
    if (!device)
        return;
    const PairedLookup paired(m_view.favorites);
    std::optional<FavoriteDevice> favorite;
    // Copied because find() points into the local lookup, which ends with this call while the
    // detached task may go on.
    if (const FavoriteDevice *f = paired.find(device->fingerprint))
        favorite = *f;
    runDetached(send->startSession(std::move(favorite), m_view.files, *device), sendLogger());
}

// The index is checked against the service's own list, the one it will be applied to, not against
// the copy in m_view.
void SendController::removeFile(int index)
{
    if (SelectedFilesService *selection = m_ui.services().selection;
        selection && index >= 0 && index < selection->state()->size())
        selection->removeFile(index);
}

void SendController::clearFiles()
{
    if (SelectedFilesService *selection = m_ui.services().selection)
        selection->clearFiles();
}

// Here the index refers to the view's copy of the files. One without a local path is ignored.
void SendController::openFile(int index)
{
    if (index < 0 || index >= m_view.files.size())
        return;
    const std::optional<QString> &path = m_view.files[index].path;
    if (path && !path->isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
}

void SendController::addFiles()
{
    openAddFiles(m_ui);
}

void SendController::handleDrop(const QList<QUrl> &urls)
{
    runDetached(handleDroppedFiles(m_ui, urls), sendLogger());
}

// m_view keeps its old value here; the settings watcher brings in the new one.
void SendController::setUploadGridView(bool grid)
{
    if (SettingsService *settings = m_ui.services().settings)
        runDetached(settings->setUploadGridView(grid), sendLogger());
}

// Takes the same numbers that hiddenDeviceTypes() gives out. Those without an entry in the enum's
// name table are ignored, so the cast below yields a known type.
void SendController::toggleDeviceType(int type)
{
    SettingsService *settings = m_ui.services().settings;
    if (!settings || type < 0 || type >= int(EnumNames<DeviceType>::names.size()))
        return;
    // Starts from the stored mask. With mask 5 the list is types 0 and 2: toggling 2 stores only
    // 0, toggling 1 stores 0, 2 and 1.
    QList<DeviceType> hidden = hiddenDeviceTypesOf(settings->state().hideDeviceTypes);
    const DeviceType kind = DeviceType(type);
    if (hidden.contains(kind))
        hidden.removeAll(kind);
    else
        hidden.append(kind);
    runDetached(settings->setHideDeviceTypes(hidden), sendLogger());
}

void SendController::openHelp()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral(PARCELO_GUIDE_URL)));
}

int SendController::stripSlots(double width) const
{
    return stripSlotsFor(width);
}

int SendController::gridColumns(double width) const
{
    return gridColumnsFor(width);
}

int SendController::shownFiles(int pages, bool grid, double gridWidth) const
{
    return shownFileCount(fileCount(), pages, grid, gridWidth);
}

int SendController::hiddenFiles(int pages, bool expanded, bool grid, double gridWidth) const
{
    return hiddenFileCount(fileCount(), pages, expanded, grid, gridWidth);
}

// The speed is formatted as a size: 10,000,000 bytes in 4000 ms give 2,500,000 bytes for each
// second.
QString SendController::uploadStatsText(qint64 totalBytes, qint64 durationMs) const
{
    const TextCatalog &texts = m_ui.facade<Texts>().catalog();
    return texts.uploadSummary().stats(formatSizeForDisplay(totalBytes),
        formatSizeForDisplay(uploadSpeed(totalBytes, durationMs)),
        formatDurationText(durationMs, texts));
}

} // namespace parcelo
