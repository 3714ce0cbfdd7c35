/*
 * Drives the Inbox screen: it keeps the history rows, the sender chips, the selection and the
 * incoming transfer in step with the services, and carries out what the user does to entries. A
 * service's change signal only sets a dirty flag and requests the coalesced update, which brings
 * the rows up to date first and then derives senders, filter and chips from their tally. Actions
 * that wait for a dialog or for the history run as detached coroutines: they copy what they need
 * before the wait and check a QPointer to the model after it, as the model may be gone by then.
 */
#include "ui/screens/inbox/inboxmodel.h"

#include "core/async/rundetached.h"
#include "core/records/settingsstate.h"
#include "core/settings/settingsservice.h"
#include "core/state/statechangesignal.h"
#include "i18n/applocale.h"
#include "i18n/localescope.h"
#include "net/server/serverservice.h"
#include "transfer/favorites/favoritedevicesservice.h"
#include "transfer/history/receivehistoryservice.h"
#include "transfer/progress/transferprogressservice.h"
#include "transfer/receive/filesystemerror.h"
#include "transfer/receive/receivecontroller.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/format/displaytext.h"
#include "ui/shell/format/peertext.h"
#include "ui/shell/home/homecontroller.h"
#include "ui/shell/home/hometabnotifier.h"
#include "ui/shell/navigation/rootnavigator.h"
#include "ui/shell/root/coalescedcall.h"
#include "ui/shell/root/uicontext.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <exception>

namespace parcelo {

namespace {

// Takes an exception caught elsewhere and throws it again here to sort it by type. The pointer
// must not be null, so call it with std::current_exception() inside a catch block. The handlers
// are tried in order, so the file system's own description is preferred to the plain what() text.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileSystemError &error) {
        return error.describe();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Gives the path exactly one closing slash whether or not the caller's had any: "/home/me/in" and
// "/home/me/in//" both become "/home/me/in/".
QString folderUrlText(const QString &folder)
{
    return QDir::cleanPath(folder) + u'/';
}

void openFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folderUrlText(folder)));
}

// The system's dialog, shown without a nested event loop (a screen reader's action or a
// test must not wait for it to close). The chosen paths, or none when dismissed.
QCoro::Task<QStringList> askPaths(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
    QString suggestedName, QString acceptLabel)
{
    // The dialog has no parent, so this coroutine has to dispose of it. The QPointer turns null if
    // something else destroys the dialog during the wait, which is why it is tested again before
    // the result is read.
    QPointer<QFileDialog> dialog = new QFileDialog(
        nullptr, QString(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    if (fileMode == QFileDialog::Directory)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!suggestedName.isEmpty())
        dialog->selectFile(suggestedName);
    if (!acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    dialog->open();
    // The wait ends with the dialog's result code, or with nothing when the dialog was destroyed
    // before it finished; both that and a dismissal leave the list of paths empty.
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    QStringList chosen;
    if (dialog) {
        if (result && *result == QDialog::Accepted)
            chosen = dialog->selectedFiles();
        // The coroutine resumes from the dialog's own finished signal, so the dialog may still be
        // on the call stack; deleting it directly here would pull it away under its own code.
        dialog->deleteLater();
    }
    co_return chosen;
}

// The notices' texts, built outside the coroutines (g++ 12 mis-compiles brace-initialised
// text arguments held in a coroutine frame).
QString savedToText(const TextCatalog &texts, const QString &folderName, qsizetype count)
{
    // One file has a text of its own without a number; from two on, the count is put into the
    // text.
    if (count == 1)
        return texts.format(u"notices.savedTo", {{u"folder", folderName}});
    return texts.format(
        u"notices.savedToCount", {{u"count", qint64(count)}, {u"folder", folderName}});
}

QString deletedText(const TextCatalog &texts, qsizetype count)
{
    if (count == 1)
        return texts.text(u"notices.deleted");
    return texts.format(u"notices.deletedCount", {{u"count", qint64(count)}});
}

QString markedReadText(const TextCatalog &texts, int count)
{
    if (count == 1)
        return texts.text(u"notices.markedRead");
    return texts.format(u"notices.markedReadCount", {{u"count", qint64(count)}});
}

QString canceledText(const TextCatalog &texts, const QString &name)
{
    return texts.format(u"notices.uploadCanceledBy", {{u"device", name}});
}

QString catalogText(const TextCatalog &texts, const char *key)
{
    return texts.text(QString::fromLatin1(key));
}

} // namespace

InboxRememberedSender::InboxRememberedSender(UiContext &ui)
    : QObject(&ui)
{
}

namespace {

// Entries without a fingerprint need a key as well, so that their group can have a name in
// m_senderNames. Filling the map and looking a name up must both go through this function, or the
// two keys would no longer match.
QString senderKey(const std::optional<QString> &fingerprint)
{
    return fingerprint.value_or(QString());
}

} // namespace

InboxModel::InboxModel(UiContext &ui)
    : QObject(&ui)
    , m_ui(ui)
    , m_logger(QStringLiteral("Inbox"))
    , m_remembered(ui.facade<InboxRememberedSender>())
{
    const UiServices &services = ui.services();
    m_locale = QLocale(localeTag(ui.localeScope().locale()));
    // The rows call these functions when a view reads a role, so the answers come from the model's
    // state at that moment and nothing is cached in the rows. The price is that a change of the
    // selection, the names or the locale has to be announced with refreshRole, or the views keep
    // showing the old value.
    m_rows = new InboxHistoryModel(
        InboxHistoryModel::Lookups {
            [this](const HistoryEntry &entry) {
                const ReceiveHistoryService *history = m_ui.services().receiveHistory;
                return (history ? history->historyEntryFilePath(entry) : std::nullopt)
                    .value_or(QString());
            },
            [this](const HistoryEntry &entry) { return subtitleOf(entry); },
            [this](const QString &id) { return isSelected(id); },
        },
        this);
    m_filter = new InboxSenderFilter(*m_rows, this);
    m_chips = new InboxChipsModel(this);
    connect(m_filter, &InboxSenderFilter::countChanged, this, &InboxModel::visibleCountChanged);
    // Created before the signals below are connected, since their handlers request updates through
    // it. Several changes in a burst then cost one update, with the dirty flags telling which half
    // of the work is due.
    m_update = new CoalescedCall([this] { update(); }, this, CoalescedCall::kBurst);

    const auto historyChanged = [this] {
        m_historyDirty = true;
        m_update->request();
    };
    const auto transferChanged = [this] {
        m_transferDirty = true;
        m_update->request();
    };
    if (services.receiveHistory) {
        m_historyChanged = new StateChangeSignal(*services.receiveHistory, this);
        connect(m_historyChanged, &StateChangeSignal::changed, this, historyChanged);
    }
    if (services.favorites) {
        m_favoritesChanged = new StateChangeSignal(*services.favorites, this);
        // A paired device's name appears both in the entries' subtitles and on the incoming card,
        // so a change of the favorites makes both halves dirty. The two handlers are captured by
        // copy, because the constructor's locals are gone by the time the signal fires.
        connect(m_favoritesChanged, &StateChangeSignal::changed, this, [=] {
            historyChanged();
            transferChanged();
        });
    }
    if (services.settings) {
        m_settingsChanged = new StateChangeSignal(*services.settings, this);
        connect(m_settingsChanged, &StateChangeSignal::changed, this, &InboxModel::settingsChanged);
    }
    if (services.server) {
        m_serverChanged = new StateChangeSignal(*services.server, this);
        connect(m_serverChanged, &StateChangeSignal::changed, this, transferChanged);
    }
    if (services.transferProgress) {
        m_progressChanged = new StateChangeSignal(*services.transferProgress, this);
        connect(m_progressChanged, &StateChangeSignal::changed, this, transferChanged);
    }
    m_tabChanged = new StateChangeSignal(ui.homeTab(), this);
    connect(m_tabChanged, &StateChangeSignal::changed, this, [this] {
        // Leaving the Inbox ends selection mode.
        if (m_ui.homeTab().state() != HomeTab::inbox)
            exitSelection();
    });
    connect(&ui.localeScope(), &LocaleScope::catalogChanged, this, [this] {
        m_locale = QLocale(localeTag(m_ui.localeScope().locale()));
        updateSenders();
        // updateSenders refreshes the subtitles only when the sender names change, but a new
        // locale changes how the subtitles are formatted even with the same names, so they are
        // refreshed here in any case.
        m_rows->refreshRole(InboxHistoryModel::SubtitleRole);
    });
    update();
}

InboxModel::~InboxModel() = default;

InboxModel *InboxModel::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<InboxModel>(qml);
}

void InboxModel::flushUpdates()
{
    m_update->flush();
}

bool InboxModel::updatePending() const
{
    return m_update->pending();
}

// Gives nothing while the names are hidden, and also for an entry whose sender is not in the
// current map, so the subtitle is then built without a name.
std::optional<QString> InboxModel::senderNameFor(const HistoryEntry &entry) const
{
    if (!m_namesShown)
        return std::nullopt;
    const auto name = m_senderNames.constFind(senderKey(entry.fingerprint));
    return name == m_senderNames.constEnd() ? std::nullopt : std::optional<QString>(*name);
}

QString InboxModel::subtitleOf(const HistoryEntry &entry) const
{
    return inboxEntrySubtitle(entry, senderNameFor(entry), m_locale);
}

// Once a frame at most: the history's changes become row changes, then the chips and the
// filter follow; the incoming transfer's card likewise.
void InboxModel::update()
{
    if (m_historyDirty) {
        // The flag is cleared before the work, so a change that arrives while the rows are being
        // updated sets it again and is not lost. The rows must have the new history before
        // updateSenders runs, as it reads their tally.
        m_historyDirty = false;
        const ReceiveHistoryService *history = m_ui.services().receiveHistory;
        m_rows->setHistory(history ? history->state() : HistoryList());
        updateSenders();
    }
    if (m_transferDirty) {
        m_transferDirty = false;
        updateTransfer();
    }
}

// Derives everything that depends on the set of senders: the resolved choice, the unread totals,
// the filter, the names in the subtitles and the chips. It works from the rows' tally and the
// remembered choice, so it can run again without a history change, as it does after a new choice
// or a new language.
void InboxModel::updateSenders()
{
    const UiServices &services = m_ui.services();
    QList<FavoriteDevice> paired;
    if (services.favorites && services.favorites->state())
        paired = *services.favorites->state();
    const QStringList types = m_ui.localeScope().catalog()->deviceTypes();
    const DeviceType ownType
        = services.ownDevice ? services.ownDevice->state().deviceType : DeviceType::linux;
    m_senders
        = inboxSenders(m_rows->tally(), paired, types.value(int(DeviceType::thisDevice)), ownType);
    const SenderChoice choice
        = resolveSender(m_senders, m_remembered.index, m_remembered.fingerprint);
    if (choice.forget)
        m_remembered.forget();
    // The old values are kept to decide at the end whether sendersChanged is due; the chips and
    // the rows tell their views about changes through their own models.
    const int oldSelected = m_selectedSender;
    const int oldUnread = m_totalUnread;
    const bool oldMarkRead = m_markReadEnabled;
    m_selectedSender = choice.selected;
    m_totalUnread = m_rows->tally().totalUnread();
    // With no single sender chosen, or an index outside the list, the total decides; otherwise
    // only the chosen sender's unread entries count. If A has 0 unread and B has 3, marking as
    // read is enabled for "all" and for B, but not for A.
    m_markReadEnabled = m_selectedSender < 0 || m_selectedSender >= m_senders.size()
        ? m_totalUnread > 0
        : m_senders.at(m_selectedSender).unreadCount > 0;

    // The filter: one sender's entries only when one of two or more is chosen.
    m_filter->setChoice(m_senders.size() >= 2 && m_selectedSender >= 0
            ? InboxSenderFilter::Choice(m_senders.at(m_selectedSender).fingerprint)
            : std::nullopt);

    // The rows name their sender only while every sender is shown.
    const bool namesShown = m_selectedSender == -1 && m_senders.size() >= 2;
    QHash<QString, QString> names;
    for (const InboxSender &sender : std::as_const(m_senders))
        names.insert(senderKey(sender.fingerprint), sender.alias);
    // Different names matter only while they are shown: if a sender is renamed while the list is
    // narrowed to one sender, no subtitle changes. Switching the names on or off changes the
    // subtitles even when the names are the same.
    const bool subtitlesChanged
        = namesShown != m_namesShown || (namesShown && names != m_senderNames);
    m_namesShown = namesShown;
    m_senderNames = std::move(names);
    if (subtitlesChanged)
        m_rows->refreshRole(InboxHistoryModel::SubtitleRole);

    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    QList<InboxChip> chips;
    // The "all" chip is left out for exactly one sender, where it would show the same rows as the
    // sender's own chip. So no senders give one chip with the empty title, one sender gives one
    // chip, and three senders give four.
    if (m_senders.isEmpty() || m_senders.size() >= 2) {
        chips.append(InboxChip {-1, QString(),
            m_senders.isEmpty() ? texts.text(u"inbox.emptyTitle") : texts.text(u"upload.filterAll"),
            -1, m_selectedSender == -1, m_totalUnread});
    }
    for (qsizetype i = 0; i < m_senders.size(); ++i) {
        const InboxSender &sender = m_senders.at(i);
        chips.append(
            InboxChip {int(i), sender.fingerprint ? *sender.fingerprint : QStringLiteral("-"),
                ellipsizeLabel(sender.alias), sender.deviceType ? int(*sender.deviceType) : -1,
                m_selectedSender == int(i), sender.unreadCount});
    }
    m_chips->setChips(chips);
    if (oldSelected != m_selectedSender || oldUnread != m_totalUnread
        || oldMarkRead != m_markReadEnabled)
        Q_EMIT sendersChanged();
    // This comes last because it asks the filter whether the selected entries are shown, and the
    // filter must already follow the new choice.
    checkSelectionVisible();
}

const QList<InboxChip> &InboxModel::chips() const
{
    return m_chips->chips();
}

QList<HistoryEntry> InboxModel::visibleEntries() const
{
    QList<HistoryEntry> out;
    const int count = m_filter->rowCount();
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(m_filter->entryAt(i));
    return out;
}

int InboxModel::totalUnread() const
{
    return m_totalUnread;
}

bool InboxModel::markReadEnabled() const
{
    return m_markReadEnabled;
}

// Without a settings service no password counts as set, while filePreviews below falls back to
// showing previews.
bool InboxModel::passwordSet() const
{
    const SettingsService *settings = m_ui.services().settings;
    return settings && settings->state().passwordHash.has_value();
}

bool InboxModel::filePreviews() const
{
    const SettingsService *settings = m_ui.services().settings;
    return !settings || settings->state().filePreviews;
}

// ---- selection

void InboxModel::setSelectionMode(bool on)
{
    if (m_selecting == on)
        return;
    // Only the flag and the home controller are changed here, and no selection signal is sent.
    // Callers must update the selected ids as well and then call selectionRolesChanged, so that
    // the views see the mode and the ids change together.
    m_selecting = on;
    HomeController &home = m_ui.facade<HomeController>();
    home.setInboxSelecting(on);
}

void InboxModel::selectionRolesChanged()
{
    m_rows->refreshRole(InboxHistoryModel::SelectedRole);
    Q_EMIT selectionChanged();
}

// An index of -1 stands for every sender. Selection mode ends first, since entries picked under
// the old filter could be hidden by the new one.
void InboxModel::selectSender(int index)
{
    if (m_selecting)
        exitSelection();
    if (m_senders.size() < 2) {
        m_remembered.forget();
    } else {
        // The index refers to the list as the user saw it, so it is turned into a fingerprint
        // before the flush below, which may put the senders in another order or drop some.
        m_remembered.index = index;
        m_remembered.fingerprint = index >= 0 && index < m_senders.size()
            ? m_senders.at(index).fingerprint
            : std::nullopt;
    }
    m_update->flush();
    // The flush derives the senders anew only if the history was dirty; this call applies the new
    // choice in the other case too.
    updateSenders();
}

// Starts selection mode with one entry, or with none when the id is empty. The selection is held
// twice: m_selection keeps the order of picking, m_selectionSet answers whether an id is in it.
// Whatever changes one must change the other, or the marks on the rows and the entries acted upon
// would differ.
void InboxModel::enterSelection(const QString &id)
{
    setSelectionMode(true);
    m_selection.clear();
    m_selectionSet.clear();
    if (!id.isEmpty()) {
        m_selection.append(id);
        m_selectionSet.insert(id);
    }
    m_ui.navigator().snackBar()->dismiss();
    selectionRolesChanged();
}

void InboxModel::exitSelection()
{
    // Calls made when there is nothing to end stop here without a signal. Several paths rely on
    // that, since an action and checkSelectionVisible may both try to end the same selection.
    if (!m_selecting && m_selection.isEmpty())
        return;
    setSelectionMode(false);
    m_selection.clear();
    m_selectionSet.clear();
    selectionRolesChanged();
}

void InboxModel::toggleEntry(int index)
{
    if (!validIndex(index))
        return;
    const QString id = visibleEntry(index).id;
    if (m_selectionSet.contains(id)) {
        m_selection.removeOne(id);
        m_selectionSet.remove(id);
        if (m_selection.isEmpty()) {
            // Unpicking the last entry ends the mode. The per-row refresh below is skipped, as
            // exitSelection already refreshes all rows and sends the signal.
            exitSelection();
            return;
        }
    } else {
        m_selection.append(id);
        m_selectionSet.insert(id);
    }
    m_rows->refreshRole(InboxHistoryModel::SelectedRole, {id});
    Q_EMIT selectionChanged();
}

void InboxModel::selectEntry(int index)
{
    if (!validIndex(index))
        return;
    const QString id = visibleEntry(index).id;
    // Unlike toggleEntry this only adds, so a drag that passes over the same row twice does not
    // unselect it.
    if (m_selectionSet.contains(id))
        return;
    m_selection.append(id);
    m_selectionSet.insert(id);
    m_rows->refreshRole(InboxHistoryModel::SelectedRole, {id});
    Q_EMIT selectionChanged();
}

void InboxModel::selectForDrag(int index)
{
    if (m_selecting)
        selectEntry(index);
}

// Replaces the selection with the rows that pass the sender filter. It leaves m_selecting as it
// is, and isSelected reports nothing while that is off.
void InboxModel::selectAllVisible()
{
    m_selection.clear();
    m_selectionSet.clear();
    for (const HistoryEntry &entry : visibleEntries()) {
        m_selection.append(entry.id);
        m_selectionSet.insert(entry.id);
    }
    selectionRolesChanged();
}

// With a, b and c shown and b selected, the result is a and c. If all shown entries were selected,
// nothing remains and the mode ends.
void InboxModel::invertSelection()
{
    QStringList next;
    for (const HistoryEntry &entry : visibleEntries()) {
        if (!m_selectionSet.contains(entry.id))
            next.append(entry.id);
    }
    if (next.isEmpty()) {
        m_selection.clear();
        m_selectionSet.clear();
        exitSelection();
        return;
    }
    m_selection = next;
    m_selectionSet = QSet<QString>(next.begin(), next.end());
    selectionRolesChanged();
}

bool InboxModel::isSelected(const QString &id) const
{
    return m_selecting && m_selectionSet.contains(id);
}

// Returns the entries in the order they were picked, not in list order. An id that has since left
// the history is passed over, so the result can be shorter than the selection, or empty.
QList<HistoryEntry> InboxModel::selectedEntries() const
{
    QList<HistoryEntry> out;
    for (const QString &id : m_selection) {
        const int row = m_rows->rowOf(id);
        if (row >= 0)
            out.append(m_rows->entryAt(row));
    }
    return out;
}

void InboxModel::checkSelectionVisible()
{
    if (!m_selecting || m_selection.isEmpty() || m_exitQueued)
        return;
    for (const QString &id : std::as_const(m_selection)) {
        const int row = m_rows->rowOf(id);
        if (row < 0 || !m_filter->shows(m_rows->entryAt(row))) {
            // A selected entry left the list: selection mode ends after this frame.
            m_exitQueued = true;
            // This runs within updateSenders, so the exit is put off to the event loop rather than
            // changing the selection in the middle of an update. m_exitQueued keeps further
            // updates from queuing a second exit, and with this model as the timer's context
            // nothing runs once the model is destroyed.
            QTimer::singleShot(0, this, [this] {
                m_exitQueued = false;
                exitSelection();
            });
            return;
        }
    }
}

// ---- the incoming transfer

void InboxModel::updateTransfer()
{
    const UiServices &services = m_ui.services();
    // The map stays empty when there is no session; runCancelReceive takes an empty map to mean
    // that there is nothing to cancel.
    QVariantMap next;
    const std::optional<ServerState> server
        = services.server ? services.server->state() : std::nullopt;
    if (server && server->session) {
        const ReceiveSessionState &session = *server->session;
        int fileCount = 0, doneCount = 0, sendingCount = 0;
        qint64 sizes = 0;
        QString current;
        for (const auto &[id, file] : session.files) {
            Q_UNUSED(id)
            if (file.status == FileStatus::skipped)
                continue;
            ++fileCount;
            sizes += file.file.size;
            if (file.status == FileStatus::finished || file.status == FileStatus::failed)
                ++doneCount;
            // Files of 10, 20, 30 and 40 bytes that are finished, failed, sending and skipped give
            // fileCount 3, doneCount 2, sendingCount 1 and a sum of 60. The first sending file met
            // supplies the name shown.
            if (file.status == FileStatus::sending) {
                ++sendingCount;
                if (current.isEmpty())
                    current = file.desiredName.value_or(file.file.fileName);
            }
        }
        qint64 total = sizes;
        qint64 transferred = 0;
        if (services.transferProgress && services.transferProgress->state()
            && services.transferProgress->state()->contains(session.sessionId)) {
            const TransferProgress progress
                = services.transferProgress->state()->value(session.sessionId);
            // A progress record takes precedence over the sum of sizes; until there is one, the
            // card has the full total and 0 bytes transferred.
            total = progress.totalBytes;
            transferred = progress.transferredBytes;
        }
        QString name = session.sender.alias;
        if (services.favorites && services.favorites->state()) {
            for (const FavoriteDevice &device : *services.favorites->state()) {
                if (device.fingerprint == session.sender.fingerprint) {
                    name = device.editedAlias.value_or(device.alias);
                    break;
                }
            }
        }
        next = QVariantMap {
            {QStringLiteral("sessionId"), session.sessionId},
            {QStringLiteral("name"), name},
            {QStringLiteral("deviceType"), int(session.sender.deviceType)},
            {QStringLiteral("sending"), session.status == SessionStatus::sending},
            {QStringLiteral("fileCount"), fileCount},
            {QStringLiteral("doneCount"), doneCount},
            {QStringLiteral("sendingCount"), sendingCount},
            {QStringLiteral("currentFileName"), current},
            {QStringLiteral("totalBytes"), total},
            {QStringLiteral("transferredBytes"), transferred},
            {QStringLiteral("confirmedBytes"), transferred},
            {QStringLiteral("direction"), QStringLiteral("receive")},
            {QStringLiteral("ip"), session.sender.ip},
            {QStringLiteral("deviceModel"), session.sender.deviceModel.value_or(QString())},
        };
        // The key is missing, not zero, when the session has no start time, so a reader must allow
        // for its absence.
        if (session.startTime)
            next.insert(QStringLiteral("startTime"), *session.startTime);
    }
    // The whole map is compared, so a server or progress signal that changes nothing on the card
    // does not reach the views.
    if (next != m_transfer) {
        m_transfer = next;
        Q_EMIT transferChanged();
    }
}

QVariantMap InboxModel::transfer() const
{
    return m_transfer;
}

// ---- actions

void InboxModel::showError(const QString &text)
{
    m_ui.navigator().showErrorSnackBar(text);
}

void InboxModel::showInfo(const QString &text)
{
    m_ui.navigator().showInfoSnackBar(text);
}

// Reports the refusal to the user itself, so callers that get nothing just skip the entry without
// a message of their own.
std::optional<QString> InboxModel::storedFileOf(const HistoryEntry &entry)
{
    const ReceiveHistoryService *history = m_ui.services().receiveHistory;
    std::optional<QString> path = history ? history->historyEntryFilePath(entry) : std::nullopt;
    if (!path) {
        // An edited preferences file may point anywhere: such an entry is left alone.
        showError(
            QStringLiteral("Path leaves the receive folder: ") + isolatePeerText(entry.fileName));
    }
    return path;
}

void InboxModel::onEntryTap(int index)
{
    if (!validIndex(index))
        return;
    if (m_selecting) {
        toggleEntry(index);
        return;
    }
    runDetached(openEntry(visibleEntry(index)), m_logger);
}

// The entry is taken by value: the coroutine keeps its own copy, while the rows may be changed or
// removed during a wait. The save coroutine does the same.
QCoro::Task<> InboxModel::openEntry(HistoryEntry entry)
{
    QPointer<InboxModel> self(this);
    if (const std::optional<QString> path = storedFileOf(entry)) {
        // A received file is shown, never run: what a desktop would execute opens its folder.
        if (opensAsProgram(*path))
            openFolder(QFileInfo(*path).absolutePath());
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
    }
    if (!self || !entry.unread || !m_ui.services().receiveHistory)
        co_return;
    const QString id = entry.id;
    // Arguments of a co_await call are named: g++ 12 destroys a temporary built inside a
    // co_await expression twice.
    const HistoryEntryTest isThisEntry = [id](const HistoryEntry &e) { return e.id == id; };
    // The entry is matched by its id and not by its row, since a file received in the meantime
    // moves the rows down.
    co_await m_ui.services().receiveHistory->markRead(isThisEntry);
}

void InboxModel::onEntryLongPress(int index)
{
    if (!validIndex(index))
        return;
    if (m_selecting)
        selectEntry(index);
    else
        enterSelection(visibleEntry(index).id);
}

void InboxModel::saveEntry(int index)
{
    if (!validIndex(index))
        return;
    runDetached(runSaveEntry(visibleEntry(index)), m_logger);
}

QCoro::Task<> InboxModel::runSaveEntry(HistoryEntry entry)
{
    QPointer<InboxModel> self(this);
    const std::optional<QString> source = storedFileOf(entry);
    if (!source)
        co_return;
    // Only the last part of the name is suggested, so a name such as "a/b.txt" is offered as
    // "b.txt" and does not lead the dialog into another folder.
    const QString suggested = QFileInfo(entry.fileName).fileName();
    const QString noLabel;
    const QStringList chosen
        = co_await askPaths(QFileDialog::AcceptSave, QFileDialog::AnyFile, suggested, noLabel);
    if (!self || chosen.isEmpty())
        co_return;
    const QString target = chosen.first();
    try {
        copyFileSafely(*source, target);
    } catch (...) {
        showError(failureText(std::current_exception()));
        co_return;
    }
    // For a target of "/home/me/Docs/x.pdf" the notice names "Docs", while its action opens the
    // full folder path.
    const QString folder = QFileInfo(target).absolutePath();
    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    m_ui.navigator().showInfoSnackBar(savedToText(texts, QFileInfo(folder).fileName(), 1),
        SnackBarAction {catalogText(texts, "historyItem.open"), [folder] { openFolder(folder); }});
    const UiServices &services = m_ui.services();
    // Removal from the history comes last and only after a finished copy; a failed copy has
    // already returned above and keeps its entry.
    if (services.settings && services.settings->state().deleteSaved && services.receiveHistory)
        co_await services.receiveHistory->removeEntry(entry.id);
}

void InboxModel::saveSelected()
{
    runDetached(runSaveSelected(), m_logger);
}

QCoro::Task<QStringList> InboxModel::saveInto(
    QList<HistoryEntry> entries, QString folder, bool overwrite)
{
    QStringList saved;
    for (const HistoryEntry &entry : entries) {
        // Each entry has its own try block, so one that fails is reported and the next is still
        // copied. The result holds the ids of the copied entries only.
        try {
            const std::optional<QString> source = storedFileOf(entry);
            if (!source)
                continue;
            copyFileSafely(*source, saveTargetInFolder(folder, entry.fileName, overwrite));
            saved.append(entry.id);
        } catch (...) {
            showError(failureText(std::current_exception()));
        }
    }
    co_return saved;
}

QCoro::Task<> InboxModel::runSaveSelected()
{
    QPointer<InboxModel> self(this);
    // The entries are copied before the dialogs open, so what is saved is what was selected when
    // the user asked, whatever happens to the selection meanwhile.
    const QList<HistoryEntry> entries = selectedEntries();
    if (entries.isEmpty()) {
        exitSelection();
        co_return;
    }
    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    const QString noName;
    const QString saveLabel = catalogText(texts, "common.save");
    const QStringList chosen
        = co_await askPaths(QFileDialog::AcceptOpen, QFileDialog::Directory, noName, saveLabel);
    if (!self || chosen.isEmpty())
        co_return;
    const QString folder = chosen.first();
    QStringList clashes;
    for (const HistoryEntry &entry : entries) {
        // The check happens before anything is copied, so one answer covers all clashes. No answer
        // abandons the whole save and leaves the selection as it was.
        if (QFileInfo::exists(QDir(folder).filePath(entry.fileName)))
            clashes.append(entry.fileName);
    }
    bool overwrite = false;
    if (!clashes.isEmpty()) {
        const QPointer<RootNavigator> navigator(&m_ui.navigator());
        const std::optional<QString> names = joinPeerTexts(clashes, QStringLiteral("\n"));
        const std::optional<bool> answer = co_await showOverwriteFilesDialog(navigator, names);
        if (!self || !answer)
            co_return;
        overwrite = *answer;
    }
    bool failed = false;
    QStringList saved;
    for (const HistoryEntry &entry : entries) {
        const QList<HistoryEntry> single {entry};
        // Entries go in one at a time because an empty result is the only sign of failure saveInto
        // gives. In a single call for all of them, one failure would be hidden among the
        // successes.
        const QStringList one = co_await saveInto(single, folder, overwrite);
        if (one.isEmpty())
            failed = true;
        saved += one;
    }
    if (!self)
        co_return;
    // The notice appears only when all went well. If one of three copies fails, its error stays in
    // view, and the two that were saved are still removed below when the setting asks for it.
    if (!saved.isEmpty() && !failed) {
        // A path with a closing slash has an empty file name: "/home/me/Docs/" has to become
        // "/home/me/Docs" first to yield "Docs".
        const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
        m_ui.navigator().showInfoSnackBar(savedToText(texts, name, saved.size()),
            SnackBarAction {
                catalogText(texts, "historyItem.open"), [folder] { openFolder(folder); }});
    }
    const UiServices &services = m_ui.services();
    if (!saved.isEmpty() && services.settings && services.settings->state().deleteSaved
        && services.receiveHistory) {
        const QSet<QString> ids(saved.begin(), saved.end());
        const HistoryEntryTest wasSaved
            = [ids](const HistoryEntry &e) { return ids.contains(e.id); };
        co_await services.receiveHistory->removeEntries(wasSaved);
    }
    if (self)
        exitSelection();
}

void InboxModel::deleteEntry(int index)
{
    if (!validIndex(index) || !m_ui.services().receiveHistory)
        return;
    const QString id = visibleEntry(index).id;
    QPointer<InboxModel> self(this);
    // The lambda captures nothing and gets everything as parameters, because a coroutine copies
    // its parameters into its frame, while captures would live in the lambda object, which is gone
    // after this statement.
    runDetached(
        [](QPointer<InboxModel> self, ReceiveHistoryService *history, QString id) -> QCoro::Task<> {
            co_await history->removeEntry(id);
            if (self)
                self->showInfo(deletedText(*self->m_ui.localeScope().catalog(), 1));
        }(self, m_ui.services().receiveHistory, id),
        m_logger);
}

void InboxModel::deleteSelected()
{
    runDetached(runDeleteSelected(), m_logger);
}

QCoro::Task<> InboxModel::runDeleteSelected()
{
    QPointer<InboxModel> self(this);
    // The ids are copied before the question is asked, so the answer applies to the entries
    // selected at that moment.
    const QStringList ids = m_selection;
    if (ids.isEmpty() || !m_ui.services().receiveHistory)
        co_return;
    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    const QString title = catalogText(texts, "confirm.deleteSelected");
    const QString text = catalogText(texts, "confirm.cannotUndo");
    const QPointer<RootNavigator> navigator(&m_ui.navigator());
    const std::optional<bool> confirmed = co_await showConfirmDialog(navigator, title, text);
    // Comparing with true covers both a refusal and a dialog closed without an answer.
    if (!self || confirmed != true)
        co_return;
    const QSet<QString> set(ids.begin(), ids.end());
    const HistoryEntryTest isSelected = [set](const HistoryEntry &e) { return set.contains(e.id); };
    co_await m_ui.services().receiveHistory->removeEntries(isSelected);
    if (!self)
        co_return;
    // The catalog is fetched again instead of using the one from before the waits, as the language
    // may have changed since.
    showInfo(deletedText(*m_ui.localeScope().catalog(), set.size()));
    // The removal may already have ended the mode through checkSelectionVisible; this call then
    // returns at once.
    exitSelection();
}

void InboxModel::markAllRead()
{
    ReceiveHistoryService *history = m_ui.services().receiveHistory;
    if (!history)
        return;
    int count = 0;
    HistoryEntryTest test;
    if (m_selectedSender < 0 || m_selectedSender >= m_senders.size()) {
        // The count is taken before the marking, since afterwards the entries are no longer unread
        // and the notice would have nothing to report.
        count = totalUnread();
        test = [](const HistoryEntry &e) { return e.unread; };
    } else {
        const InboxSender &sender = m_senders.at(m_selectedSender);
        count = sender.unreadCount;
        // The fingerprint is copied into the test, as m_senders is replaced whenever the senders
        // are derived anew and a reference into it would not last through the marking.
        const std::optional<QString> fp = sender.fingerprint;
        test = [fp](const HistoryEntry &e) { return e.unread && e.fingerprint == fp; };
    }
    QPointer<InboxModel> self(this);
    runDetached(
        [](QPointer<InboxModel> self, ReceiveHistoryService *history, HistoryEntryTest test,
            int count) -> QCoro::Task<> {
            co_await history->markRead(test);
            if (!self || count <= 0)
                co_return;
            self->showInfo(markedReadText(*self->m_ui.localeScope().catalog(), count));
        }(self, history, std::move(test), count),
        m_logger);
}

void InboxModel::cancelReceive()
{
    runDetached(runCancelReceive(), m_logger);
}

QCoro::Task<> InboxModel::runCancelReceive()
{
    QPointer<InboxModel> self(this);
    if (m_transfer.isEmpty())
        co_return;
    const QString name = m_transfer.value(QStringLiteral("name")).toString();
    const QPointer<RootNavigator> navigator(&m_ui.navigator());
    const std::optional<QString> noSendSession;
    const bool confirmed = co_await showCancelTransferSheet(navigator, name, noSendSession);
    if (!self || !confirmed)
        co_return;
    showInfo(canceledText(*m_ui.localeScope().catalog(), name));
    ReceiveController *controller = m_ui.services().receiveController;
    if (!controller)
        co_return;
    // The session is read again because it may have gone on or ended while the sheet was open.
    // Only one that is still sending is cancelled with word to the sender; otherwise it is just
    // dismissed.
    const std::optional<ServerState> server
        = m_ui.services().server ? m_ui.services().server->state() : std::nullopt;
    if (server && server->session && server->session->status == SessionStatus::sending)
        co_await controller->cancelAndNotifySender();
    else
        co_await controller->dismissSession();
}

// Builds the data for dragging an entry out. In selection mode with two or more selected, the
// others come along: the dragged entry is first, the rest follow in list order. With a, b and c
// selected, dragging b gives b, a, c.
QVariantMap InboxModel::dragData(int index)
{
    if (!validIndex(index))
        return {};
    QList<HistoryEntry> entries {visibleEntry(index)};
    if (m_selecting && m_selection.size() >= 2) {
        for (const HistoryEntry &entry : visibleEntries()) {
            if (entry.id != entries.first().id && m_selectionSet.contains(entry.id))
                entries.append(entry);
        }
    }
    QStringList uris;
    QStringList ids;
    for (const HistoryEntry &entry : entries) {
        const std::optional<QString> path = storedFileOf(entry);
        if (!path)
            continue;
        // The encoded URL is pure ASCII, with other characters percent-encoded, so reading it as
        // Latin-1 loses nothing. The id is added in the same step, so both lists keep the same
        // entries in the same order.
        uris.append(QString::fromLatin1(QUrl::fromLocalFile(*path).toEncoded()));
        ids.append(entry.id);
    }
    if (uris.isEmpty())
        return {};
    // The uri-list format ends each line with CR LF, the last one included, hence the extra break
    // after the join. The ids go under the app's own type, one to a line.
    return QVariantMap {
        {QStringLiteral("text/uri-list"),
            QString(uris.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))},
        {QString::fromLatin1(kOwnDragMimeType), ids.join(u'\n')},
    };
}

} // namespace parcelo
