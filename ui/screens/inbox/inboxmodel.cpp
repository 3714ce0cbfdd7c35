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

// The chosen sender, remembered for the life of the process (every page instance shares it).
int s_rememberedIndex = -1;
std::optional<QString> s_rememberedFingerprint;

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
    const std::optional<int> result = co_await qCoro(dialog.data(), &QDialog::finished);
    QStringList chosen;
    if (dialog) {
        if (result && *result == QDialog::Accepted)
            chosen = dialog->selectedFiles();
        dialog->deleteLater();
    }
    co_return chosen;
}

// The notices' texts, built outside the coroutines (g++ 12 mis-compiles brace-initialised
// text arguments held in a coroutine frame).
QString savedToText(const TextCatalog &texts, const QString &folderName, qsizetype count)
{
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

InboxModel::InboxModel(UiContext &ui)
    : QAbstractListModel(&ui)
    , m_ui(ui)
    , m_logger(QStringLiteral("Inbox"))
{
    const UiServices &services = ui.services();
    m_locale = QLocale(localeTag(ui.localeScope().locale()));
    if (services.receiveHistory) {
        m_historyChanged = new StateChangeSignal(*services.receiveHistory, this);
        connect(m_historyChanged, &StateChangeSignal::changed, this, &InboxModel::rebuild);
    }
    if (services.favorites) {
        m_favoritesChanged = new StateChangeSignal(*services.favorites, this);
        connect(m_favoritesChanged, &StateChangeSignal::changed, this, [this] {
            rebuild();
            updateTransfer();
        });
    }
    if (services.settings) {
        m_settingsChanged = new StateChangeSignal(*services.settings, this);
        connect(m_settingsChanged, &StateChangeSignal::changed, this, &InboxModel::settingsChanged);
    }
    if (services.server) {
        m_serverChanged = new StateChangeSignal(*services.server, this);
        connect(m_serverChanged, &StateChangeSignal::changed, this, &InboxModel::updateTransfer);
    }
    if (services.transferProgress) {
        m_progressChanged = new StateChangeSignal(*services.transferProgress, this);
        connect(m_progressChanged, &StateChangeSignal::changed, this, &InboxModel::updateTransfer);
    }
    m_tabChanged = new StateChangeSignal(ui.homeTab(), this);
    connect(m_tabChanged, &StateChangeSignal::changed, this, [this] {
        // Leaving the Inbox ends selection mode.
        if (m_ui.homeTab().state() != HomeTab::inbox)
            exitSelection();
    });
    connect(&ui.localeScope(), &LocaleScope::catalogChanged, this, [this] {
        m_locale = QLocale(localeTag(m_ui.localeScope().locale()));
        rebuild();
        if (!m_visible.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1), {SubtitleRole});
    });
    rebuild();
    updateTransfer();
}

InboxModel::~InboxModel() = default;

InboxModel *InboxModel::create(QQmlEngine *qml, QJSEngine *)
{
    return singletonOf<InboxModel>(qml);
}

void InboxModel::forgetRememberedSender()
{
    s_rememberedIndex = -1;
    s_rememberedFingerprint.reset();
}

int InboxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QHash<int, QByteArray> InboxModel::roleNames() const
{
    return {
        {EntryIdRole, "entryId"},
        {FileNameRole, "fileName"},
        {FilePathRole, "filePath"},
        {FileTypeRole, "fileType"},
        {SizeTextRole, "sizeText"},
        {SubtitleRole, "subtitle"},
        {UnreadRole, "unread"},
        {SelectedRole, "selected"},
    };
}

QVariant InboxModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistoryEntry &entry = m_visible.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case FileNameRole:
        return entry.fileName;
    case EntryIdRole:
        return entry.id;
    case FilePathRole: {
        const ReceiveHistoryService *history = m_ui.services().receiveHistory;
        const std::optional<QString> path
            = history ? history->historyEntryFilePath(entry) : std::nullopt;
        return path.value_or(QString());
    }
    case FileTypeRole:
        return int(entry.fileType);
    case SizeTextRole:
        return formatSizeForDisplay(entry.fileSize);
    case SubtitleRole:
        return subtitleOf(entry);
    case UnreadRole:
        return entry.unread;
    case SelectedRole:
        return m_selecting && m_selectionSet.contains(entry.id);
    default:
        return {};
    }
}

std::optional<QString> InboxModel::senderNameFor(const HistoryEntry &entry) const
{
    if (m_selectedSender != -1 || m_senders.size() < 2)
        return std::nullopt;
    for (const InboxSender &sender : m_senders) {
        if (sender.fingerprint == entry.fingerprint)
            return sender.alias;
    }
    return std::nullopt;
}

QString InboxModel::subtitleOf(const HistoryEntry &entry) const
{
    return inboxEntrySubtitle(entry, senderNameFor(entry), m_locale);
}

void InboxModel::rebuild()
{
    const UiServices &services = m_ui.services();
    QList<HistoryEntry> history;
    if (services.receiveHistory)
        history = services.receiveHistory->state()->toList();
    QList<FavoriteDevice> paired;
    if (services.favorites && services.favorites->state())
        paired = *services.favorites->state();
    const QStringList types = m_ui.localeScope().catalog()->deviceTypes();
    const DeviceType ownType
        = services.ownDevice ? services.ownDevice->state().deviceType : DeviceType::linux;
    const int oldSelected = m_selectedSender;
    const QList<InboxSender> oldSenders = m_senders;
    m_senders = inboxSenders(history, paired, types.value(int(DeviceType::thisDevice)), ownType);
    const SenderChoice choice
        = resolveSender(m_senders, s_rememberedIndex, s_rememberedFingerprint);
    if (choice.forget)
        forgetRememberedSender();
    m_selectedSender = choice.selected;

    QList<HistoryEntry> visible;
    if (m_senders.size() < 2 || m_selectedSender < 0) {
        visible = std::move(history);
    } else {
        for (const HistoryEntry &entry : history) {
            if (entryMatchesSender(entry, m_senders, m_selectedSender))
                visible.append(entry);
        }
    }
    const bool subtitlesChanged = oldSelected != m_selectedSender || oldSenders != m_senders;
    applyVisible(std::move(visible));
    if (subtitlesChanged && !m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1), {SubtitleRole});
    Q_EMIT sendersChanged();
    checkSelectionVisible();
}

// Tells the views what changed in the fewest steps: new entries in front and removed entries
// as row moves, so the list keeps its scroll position; anything else resets it.
void InboxModel::applyVisible(QList<HistoryEntry> next)
{
    const qsizetype oldSize = m_visible.size();
    const auto changedRows = [this](const QList<HistoryEntry> &before) {
        // Same ids in the same order: only fields changed.
        for (qsizetype i = 0; i < m_visible.size(); ++i) {
            if (!(m_visible.at(i) == before.at(i)))
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    };
    const auto sameIds = [](const QList<HistoryEntry> &a, qsizetype aFrom,
                             const QList<HistoryEntry> &b, qsizetype bFrom, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            if (a.at(aFrom + i).id != b.at(bFrom + i).id)
                return false;
        }
        return true;
    };

    if (next.size() >= oldSize && sameIds(next, next.size() - oldSize, m_visible, 0, oldSize)) {
        const qsizetype added = next.size() - oldSize;
        const QList<HistoryEntry> before = m_visible;
        if (added > 0) {
            beginInsertRows(QModelIndex(), 0, int(added) - 1);
            m_visible = std::move(next);
            endInsertRows();
            for (qsizetype i = 0; i < oldSize; ++i) {
                if (!(m_visible.at(added + i) == before.at(i)))
                    Q_EMIT dataChanged(index(int(added + i)), index(int(added + i)));
            }
            Q_EMIT visibleCountChanged();
        } else {
            m_visible = std::move(next);
            changedRows(before);
        }
        return;
    }
    if (next.size() < oldSize) {
        // Removals only? Walk both lists; every old entry not matched in order goes.
        QList<std::pair<qsizetype, qsizetype>> runs; // (first, last) of removed old rows
        qsizetype j = 0;
        for (qsizetype i = 0; i < oldSize; ++i) {
            if (j < next.size() && m_visible.at(i).id == next.at(j).id) {
                ++j;
                continue;
            }
            if (!runs.isEmpty() && runs.last().second == i - 1)
                runs.last().second = i;
            else
                runs.append({i, i});
        }
        if (j == next.size()) {
            for (qsizetype r = runs.size() - 1; r >= 0; --r) {
                beginRemoveRows(QModelIndex(), int(runs.at(r).first), int(runs.at(r).second));
                m_visible.remove(runs.at(r).first, runs.at(r).second - runs.at(r).first + 1);
                endRemoveRows();
            }
            const QList<HistoryEntry> before = m_visible;
            m_visible = std::move(next);
            changedRows(before);
            Q_EMIT visibleCountChanged();
            return;
        }
    }
    beginResetModel();
    m_visible = std::move(next);
    endResetModel();
    if (m_visible.size() != oldSize)
        Q_EMIT visibleCountChanged();
}

QVariantList InboxModel::chips() const
{
    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    QVariantList out;
    if (m_senders.isEmpty() || m_senders.size() >= 2) {
        out.append(QVariantMap {
            {QStringLiteral("index"), -1},
            {QStringLiteral("label"),
                m_senders.isEmpty() ? texts.text(u"inbox.emptyTitle")
                                    : texts.text(u"upload.filterAll")},
            {QStringLiteral("deviceType"), -1},
            {QStringLiteral("selected"), m_selectedSender == -1},
            {QStringLiteral("unread"), totalUnread()},
        });
    }
    for (qsizetype i = 0; i < m_senders.size(); ++i) {
        const InboxSender &sender = m_senders.at(i);
        out.append(QVariantMap {
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("label"), ellipsizeLabel(sender.alias)},
            {QStringLiteral("deviceType"), sender.deviceType ? int(*sender.deviceType) : -1},
            {QStringLiteral("selected"), m_selectedSender == int(i)},
            {QStringLiteral("unread"), sender.unreadCount},
        });
    }
    return out;
}

int InboxModel::totalUnread() const
{
    int total = 0;
    for (const InboxSender &sender : m_senders)
        total += sender.unreadCount;
    return total;
}

bool InboxModel::markReadEnabled() const
{
    if (m_selectedSender < 0 || m_selectedSender >= m_senders.size())
        return totalUnread() > 0;
    return m_senders.at(m_selectedSender).unreadCount > 0;
}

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
    m_selecting = on;
    HomeController &home = m_ui.facade<HomeController>();
    home.setInboxSelecting(on);
}

void InboxModel::selectionRolesChanged()
{
    if (!m_visible.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_visible.size()) - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

void InboxModel::selectSender(int index)
{
    if (m_selecting)
        exitSelection();
    if (m_senders.size() < 2) {
        forgetRememberedSender();
    } else {
        s_rememberedIndex = index;
        s_rememberedFingerprint = index >= 0 && index < m_senders.size()
            ? m_senders.at(index).fingerprint
            : std::nullopt;
    }
    rebuild();
}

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
    if (!m_selecting && m_selection.isEmpty())
        return;
    setSelectionMode(false);
    m_selection.clear();
    m_selectionSet.clear();
    selectionRolesChanged();
}

void InboxModel::toggleEntry(int index)
{
    if (index < 0 || index >= m_visible.size())
        return;
    const QString id = m_visible.at(index).id;
    if (m_selectionSet.contains(id)) {
        m_selection.removeOne(id);
        m_selectionSet.remove(id);
        if (m_selection.isEmpty()) {
            exitSelection();
            return;
        }
    } else {
        m_selection.append(id);
        m_selectionSet.insert(id);
    }
    Q_EMIT dataChanged(this->index(index), this->index(index), {SelectedRole});
    Q_EMIT selectionChanged();
}

void InboxModel::selectEntry(int index)
{
    if (index < 0 || index >= m_visible.size())
        return;
    const QString id = m_visible.at(index).id;
    if (m_selectionSet.contains(id))
        return;
    m_selection.append(id);
    m_selectionSet.insert(id);
    Q_EMIT dataChanged(this->index(index), this->index(index), {SelectedRole});
    Q_EMIT selectionChanged();
}

void InboxModel::selectForDrag(int index)
{
    if (m_selecting)
        selectEntry(index);
}

void InboxModel::selectAllVisible()
{
    m_selection.clear();
    m_selectionSet.clear();
    for (const HistoryEntry &entry : m_visible) {
        m_selection.append(entry.id);
        m_selectionSet.insert(entry.id);
    }
    selectionRolesChanged();
}

void InboxModel::invertSelection()
{
    QStringList next;
    for (const HistoryEntry &entry : m_visible) {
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

QList<HistoryEntry> InboxModel::selectedEntries() const
{
    QHash<QString, const HistoryEntry *> byId;
    QList<HistoryEntry> history;
    if (m_ui.services().receiveHistory)
        history = m_ui.services().receiveHistory->state()->toList();
    for (const HistoryEntry &entry : history)
        byId.insert(entry.id, &entry);
    QList<HistoryEntry> out;
    for (const QString &id : m_selection) {
        if (const HistoryEntry *entry = byId.value(id))
            out.append(*entry);
    }
    return out;
}

void InboxModel::checkSelectionVisible()
{
    if (!m_selecting || m_selection.isEmpty() || m_exitQueued)
        return;
    QSet<QString> visible;
    for (const HistoryEntry &entry : m_visible)
        visible.insert(entry.id);
    for (const QString &id : m_selection) {
        if (!visible.contains(id)) {
            // A selected entry left the list: selection mode ends after this frame.
            m_exitQueued = true;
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
        if (session.startTime)
            next.insert(QStringLiteral("startTime"), *session.startTime);
    }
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
    if (index < 0 || index >= m_visible.size())
        return;
    if (m_selecting) {
        toggleEntry(index);
        return;
    }
    runDetached(openEntry(m_visible.at(index)), m_logger);
}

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
    co_await m_ui.services().receiveHistory->markRead(isThisEntry);
}

void InboxModel::onEntryLongPress(int index)
{
    if (index < 0 || index >= m_visible.size())
        return;
    if (m_selecting)
        selectEntry(index);
    else
        enterSelection(m_visible.at(index).id);
}

void InboxModel::saveEntry(int index)
{
    if (index < 0 || index >= m_visible.size())
        return;
    runDetached(runSaveEntry(m_visible.at(index)), m_logger);
}

QCoro::Task<> InboxModel::runSaveEntry(HistoryEntry entry)
{
    QPointer<InboxModel> self(this);
    const std::optional<QString> source = storedFileOf(entry);
    if (!source)
        co_return;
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
    const QString folder = QFileInfo(target).absolutePath();
    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    m_ui.navigator().showInfoSnackBar(savedToText(texts, QFileInfo(folder).fileName(), 1),
        SnackBarAction {catalogText(texts, "historyItem.open"), [folder] { openFolder(folder); }});
    const UiServices &services = m_ui.services();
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
        const QStringList one = co_await saveInto(single, folder, overwrite);
        if (one.isEmpty())
            failed = true;
        saved += one;
    }
    if (!self)
        co_return;
    if (!saved.isEmpty() && !failed) {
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
    if (index < 0 || index >= m_visible.size() || !m_ui.services().receiveHistory)
        return;
    const QString id = m_visible.at(index).id;
    QPointer<InboxModel> self(this);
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
    const QStringList ids = m_selection;
    if (ids.isEmpty() || !m_ui.services().receiveHistory)
        co_return;
    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    const QString title = catalogText(texts, "confirm.deleteSelected");
    const QString text = catalogText(texts, "confirm.cannotUndo");
    const QPointer<RootNavigator> navigator(&m_ui.navigator());
    const std::optional<bool> confirmed = co_await showConfirmDialog(navigator, title, text);
    if (!self || confirmed != true)
        co_return;
    const QSet<QString> set(ids.begin(), ids.end());
    const HistoryEntryTest isSelected = [set](const HistoryEntry &e) { return set.contains(e.id); };
    co_await m_ui.services().receiveHistory->removeEntries(isSelected);
    if (!self)
        co_return;
    const TextCatalog &now = *m_ui.localeScope().catalog();
    showInfo(deletedText(*m_ui.localeScope().catalog(), set.size()));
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
        count = totalUnread();
        test = [](const HistoryEntry &e) { return e.unread; };
    } else {
        const InboxSender &sender = m_senders.at(m_selectedSender);
        count = sender.unreadCount;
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
            const TextCatalog &texts = *self->m_ui.localeScope().catalog();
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
    const std::optional<ServerState> server
        = m_ui.services().server ? m_ui.services().server->state() : std::nullopt;
    if (server && server->session && server->session->status == SessionStatus::sending)
        co_await controller->cancelAndNotifySender();
    else
        co_await controller->dismissSession();
}

QVariantMap InboxModel::dragData(int index)
{
    if (index < 0 || index >= m_visible.size())
        return {};
    QList<HistoryEntry> entries {m_visible.at(index)};
    if (m_selecting && m_selection.size() >= 2) {
        for (const HistoryEntry &entry : m_visible) {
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
        uris.append(QString::fromLatin1(QUrl::fromLocalFile(*path).toEncoded()));
        ids.append(entry.id);
    }
    if (uris.isEmpty())
        return {};
    return QVariantMap {
        {QStringLiteral("text/uri-list"),
            QString(uris.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))},
        {QString::fromLatin1(kOwnDragMimeType), ids.join(u'\n')},
    };
}

} // namespace parcelo
