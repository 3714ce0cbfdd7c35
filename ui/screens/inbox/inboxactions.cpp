/*
 * Carries out the Inbox's requests on received files as coroutines that wait for a dialog or the
 * history service and then report through a snack bar. An entry is turned into a path only by
 * storedFileOf, which opening, saving and dragging all go through. Saving copies first and removes
 * from the history afterwards, and only what was copied. This object may be destroyed during a
 * wait, so a guarded pointer to it is tested before its members are used again. Selection mode
 * ends after the work, while a dismissed dialog leaves it on.
 */
#include "ui/screens/inbox/inboxactions.h"

#include "core/records/settingsstate.h"
#include "core/settings/settingsservice.h"
#include "i18n/localescope.h"
#include "net/server/serverservice.h"
#include "transfer/receive/filesystemerror.h"
#include "transfer/receive/receivecontroller.h"
#include "ui/context/uicontext.h"
#include "ui/screens/inbox/inboxrules.h"
#include "ui/screens/inbox/inboxselection.h"
#include "ui/shell/dialogs/shareddialogs.h"
#include "ui/shell/files/filerules.h"
#include "ui/shell/navigation/navigator.h"
#include "ui/shell/text/peertext.h"

#include <QCoro/QCoroSignal>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>
#include <exception>

namespace parcelo {

namespace {

// Rethrows the stored exception so that its type can be matched here; the last handler keeps an
// exception of another type from escaping into the calling coroutine.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileSystemError &error) {
        // The path ends in a received file's name, which a peer chose: in the notice it is
        // bounded and on one line like every peer text next to our words.
        QString text = error.describe();
        // Replacing an empty string would insert the new text around every character of the
        // message, hence the test.
        if (!error.path().isEmpty())
            text.replace(error.path(), isolatePeerText(error.path()));
        return text;
    } catch (const std::exception &error) {
        return peerTextOnOneLine(QString::fromUtf8(error.what()));
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// cleanPath drops a trailing separator before one is added, so /home/a and /home/a/ both give
// /home/a/.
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
    // The dialog has no parent, so it is deleted by hand below. The guarded pointer turns null if
    // something else destroys it during the wait, and then no path is returned.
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
        // Deferred, because the coroutine can be resumed from inside the dialog's own finished
        // signal, where deleting it at once would destroy an object still in use.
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
    return texts.format(u"notices.uploadCanceledBy", {{u"device", isolatePeerText(name)}});
}

QString catalogText(const TextCatalog &texts, const char *key)
{
    return texts.text(QString::fromLatin1(key));
}

// More kept files than this are not named one by one in a notice.
constexpr qsizetype kNamedFailures = 3;

// An error notice for files that could not be deleted: what was done first (when anything),
// then each kept file with the system's reason, one per line.
QString removalFailureText(const QString &done, const QList<HistoryDeleteFailure> &failures)
{
    QStringList lines;
    if (!done.isEmpty())
        lines << done;
    // Five failures and a non-empty done give five lines: done, three names with their reasons,
    // and a last one ending in (+2). Exactly three failures are all named and need no such last
    // line.
    for (qsizetype i = 0; i < failures.size() && i < kNamedFailures; ++i) {
        lines << isolatePeerText(failures.at(i).entry.fileName) + QStringLiteral(": ")
                + failures.at(i).reason;
    }
    if (failures.size() > kNamedFailures)
        lines << QStringLiteral("… (+%1)").arg(failures.size() - kNamedFailures);
    return lines.join(u'\n');
}

} // namespace

InboxActions::InboxActions(UiContext &ui, InboxSelection &selection, QObject *parent)
    : QObject(parent)
    , m_ui(ui)
    , m_selection(selection)
{
}

void InboxActions::showError(const QString &text)
{
    m_ui.navigator().showErrorSnackBar(text);
}

void InboxActions::showInfo(const QString &text)
{
    m_ui.navigator().showInfoSnackBar(text);
}

void InboxActions::reportRemoval(const HistoryRemoval &removal, const QString &done)
{
    if (removal.failures.isEmpty())
        showInfo(done);
    else
        showError(removalFailureText(done, removal.failures));
}

// Shows the notice itself when there is no path, so callers just skip the entry and need no
// message of their own.
std::optional<QString> InboxActions::storedFileOf(const HistoryEntry &entry)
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

QCoro::Task<> InboxActions::openEntry(HistoryEntry entry)
{
    QPointer<InboxActions> self(this);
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

// The order matters: resolve the source, ask for the target, copy, tell, and only then drop the
// entry. A refused path, a dismissed dialog or a failed copy leaves before the removal, so the
// history entry is kept.
QCoro::Task<> InboxActions::saveEntry(HistoryEntry entry)
{
    QPointer<InboxActions> self(this);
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
    const QString saved = savedToText(texts, QFileInfo(folder).fileName(), 1);
    // The action holds its own copy of the folder and does not use this object, because the snack
    // bar can be pressed after the coroutine has ended.
    m_ui.navigator().showInfoSnackBar(saved,
        SnackBarAction {catalogText(texts, "historyItem.open"), [folder] { openFolder(folder); }});
    const UiServices &services = m_ui.services();
    // The setting is read after the dialog has closed, so a change made in the meantime counts.
    if (services.settings && services.settings->state().deleteSaved && services.receiveHistory) {
        const HistoryRemoval removal = co_await services.receiveHistory->removeEntry(entry.id);
        // Saved, but the received file stays: told instead of the plain "Saved to".
        if (self && !removal.failures.isEmpty())
            showError(removalFailureText(saved, removal.failures));
    }
}

// A refused path or a failed copy shows its notice and leaves out that id without stopping the
// rest, so the result can be shorter than the input. The body never waits, which is why it uses
// members without testing whether this object still lives.
QCoro::Task<QStringList> InboxActions::saveInto(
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

// Asks for the folder and, if names clash, once for the whole batch how to handle them. Both
// questions come before the first copy, so dismissing either one leaves the files, the history and
// the selection as they were.
QCoro::Task<> InboxActions::saveSelected(QList<HistoryEntry> entries)
{
    QPointer<InboxActions> self(this);
    if (entries.isEmpty()) {
        m_selection.exit();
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
        const QPointer<Navigator> navigator(&m_ui.navigator());
        const std::optional<QString> names = joinPeerTexts(clashes, QStringLiteral("\n"));
        const std::optional<bool> answer = co_await showOverwriteFilesDialog(navigator, names);
        // No answer cancels the whole save, whereas false is an answer too and goes on with
        // numbered names.
        if (!self || !answer)
            co_return;
        overwrite = *answer;
    }
    bool failed = false;
    QStringList saved;
    for (const HistoryEntry &entry : entries) {
        // saveInto gets one entry at a time so that an empty result shows that this one failed.
        // With three entries of which the second fails, saved ends with two ids and failed is
        // true.
        const QList<HistoryEntry> single {entry};
        const QStringList one = co_await saveInto(single, folder, overwrite);
        if (one.isEmpty())
            failed = true;
        saved += one;
    }
    if (!self)
        co_return;
    QString savedNotice;
    // After a failure the error from saveInto stands alone; savedNotice then stays empty, and
    // removalFailureText leaves out its first line.
    if (!saved.isEmpty() && !failed) {
        const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
        savedNotice = savedToText(texts, name, saved.size());
        m_ui.navigator().showInfoSnackBar(savedNotice,
            SnackBarAction {
                catalogText(texts, "historyItem.open"), [folder] { openFolder(folder); }});
    }
    const UiServices &services = m_ui.services();
    if (!saved.isEmpty() && services.settings && services.settings->state().deleteSaved
        && services.receiveHistory) {
        // Only the ids that were copied are removed, so an entry whose copy failed stays in the
        // history even with deleteSaved on.
        const QSet<QString> ids(saved.begin(), saved.end());
        const HistoryEntryTest wasSaved
            = [ids](const HistoryEntry &e) { return ids.contains(e.id); };
        const HistoryRemoval removal = co_await services.receiveHistory->removeEntries(wasSaved);
        if (self && !removal.failures.isEmpty())
            showError(removalFailureText(savedNotice, removal.failures));
    }
    if (self)
        m_selection.exit();
}

QCoro::Task<> InboxActions::deleteEntry(QString id)
{
    QPointer<InboxActions> self(this);
    ReceiveHistoryService *history = m_ui.services().receiveHistory;
    if (!history)
        co_return;
    const HistoryRemoval removal = co_await history->removeEntry(id);
    if (!self)
        co_return;
    // Nothing deleted: only the reason is told.
    const QString done
        = removal.failures.isEmpty() ? deletedText(*m_ui.localeScope().catalog(), 1) : QString();
    reportRemoval(removal, done);
}

QCoro::Task<> InboxActions::deleteSelected()
{
    QPointer<InboxActions> self(this);
    // The ids are copied before the question, so a selection that changes while the dialog is open
    // does not alter what is deleted.
    const QStringList ids = m_selection.ids();
    if (ids.isEmpty() || !m_ui.services().receiveHistory)
        co_return;
    const TextCatalogPtr catalog = m_ui.localeScope().catalog();
    const TextCatalog &texts = *catalog;
    const QString title = catalogText(texts, "confirm.deleteSelected");
    const QString text = catalogText(texts, "confirm.cannotUndo");
    const QPointer<Navigator> navigator(&m_ui.navigator());
    const std::optional<bool> confirmed = co_await showConfirmDialog(navigator, title, text);
    // A dismissed dialog gives no value, which also differs from true, so it counts as a no and
    // keeps the selection.
    if (!self || confirmed != true)
        co_return;
    const QSet<QString> set(ids.begin(), ids.end());
    co_await deleteEntries(set);
    if (self)
        m_selection.exit();
}

QCoro::Task<> InboxActions::deleteEntries(QSet<QString> ids)
{
    QPointer<InboxActions> self(this);
    ReceiveHistoryService *history = m_ui.services().receiveHistory;
    if (!history || ids.isEmpty())
        co_return;
    const HistoryEntryTest isSelected = [ids](const HistoryEntry &e) { return ids.contains(e.id); };
    const HistoryRemoval removal = co_await history->removeEntries(isSelected);
    if (!self)
        co_return;
    // Only what was really deleted is counted; without failures that is every id.
    const qsizetype count = removal.failures.isEmpty() ? ids.size() : removal.removed;
    // If five ids are given and two files are kept, with removed at 3, the error notice starts
    // with a count of 3 and then names the two. If nothing was deleted, done stays empty and just
    // the kept files are listed.
    const QString done = count > 0 ? deletedText(*m_ui.localeScope().catalog(), count) : QString();
    reportRemoval(removal, done);
}

// The count comes from the caller and is not compared with what the test matches; at zero or less
// the history is still edited, but no notice appears.
QCoro::Task<> InboxActions::markRead(HistoryEntryTest test, int count)
{
    QPointer<InboxActions> self(this);
    ReceiveHistoryService *history = m_ui.services().receiveHistory;
    if (!history)
        co_return;
    co_await history->markRead(test);
    if (!self || count <= 0)
        co_return;
    showInfo(markedReadText(*m_ui.localeScope().catalog(), count));
}

QCoro::Task<> InboxActions::cancelReceive(QString senderName)
{
    QPointer<InboxActions> self(this);
    const QString name = senderName;
    const QPointer<Navigator> navigator(&m_ui.navigator());
    const std::optional<QString> noSendSession;
    const bool confirmed = co_await showCancelTransferSheet(navigator, name, noSendSession);
    if (!self || !confirmed)
        co_return;
    // Shown before the waits below, so that ending the session does not delay the notice.
    showInfo(canceledText(*m_ui.localeScope().catalog(), name));
    ReceiveController *controller = m_ui.services().receiveController;
    if (!controller)
        co_return;
    // Read only after the sheet has closed, since the transfer may have moved on while the user
    // was deciding.
    const std::optional<ServerState> server
        = m_ui.services().server ? m_ui.services().server->state() : std::nullopt;
    // The sender is notified only while the session is in the sending status; with no server
    // state, no session or another status, dismissSession is called instead.
    if (server && server->session && server->session->status == SessionStatus::sending)
        co_await controller->cancelAndNotifySender();
    else
        co_await controller->dismissSession();
}

QVariantMap InboxActions::dragData(const QList<HistoryEntry> &entries)
{
    // Both lists leave out the same refused entries, so the address and the id at one position
    // belong to the same file.
    QStringList uris;
    QStringList ids;
    for (const HistoryEntry &entry : entries) {
        const std::optional<QString> path = storedFileOf(entry);
        if (!path)
            continue;
        // The encoded form is plain ASCII, with a space as %20 for example, so the Latin-1
        // conversion loses nothing.
        uris.append(QString::fromLatin1(QUrl::fromLocalFile(*path).toEncoded()));
        ids.append(entry.id);
    }
    if (uris.isEmpty())
        return {};
    // In text/uri-list every line ends in CR LF, the last one included; join puts it only between
    // the lines, so one more is appended.
    return QVariantMap {
        {QStringLiteral("text/uri-list"),
            QString(uris.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))},
        {QString::fromLatin1(kOwnDragMimeType), ids.join(u'\n')},
    };
}

} // namespace parcelo
