#pragma once

#include "core/records/historyentry.h"
#include "transfer/history/receivehistoryservice.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace parcelo {

class InboxSelection;
class UiContext;

// What the Inbox does to received files on the user's request: open, save (one file or the
// selection), delete, mark read, cancel the incoming transfer, and what a drag carries.
// Each action reports to the user through the navigator's notices and dialogs and changes
// the history only through the history service's edits. The Inbox model picks the entries
// (from the rows the user pointed at) and runs these.
class InboxActions : public QObject
{
    Q_OBJECT

public:
    InboxActions(UiContext &ui, InboxSelection &selection, QObject *parent = nullptr);

    // Opens the stored file with the system's application, then marks the entry read.
    QCoro::Task<> openEntry(HistoryEntry entry);
    // Asks for a file name and copies the stored file there.
    QCoro::Task<> saveEntry(HistoryEntry entry);
    // Asks for a folder and copies the entries (the selection) into it; ends selection mode.
    QCoro::Task<> saveSelected(QList<HistoryEntry> entries);
    // Deletes the entry and its stored file. A file that cannot be deleted keeps its entry
    // and is reported with the system's reason (an error notice) instead of "Deleted".
    QCoro::Task<> deleteEntry(QString id);
    // Asks, then deletes the selected entries (deleteEntries); ends selection mode.
    QCoro::Task<> deleteSelected();
    // Deletes the entries of these ids; the notice counts the entries really deleted and
    // names, with the system's reason, each one whose file could not be deleted.
    QCoro::Task<> deleteEntries(QSet<QString> ids);
    // Marks the entries the test holds for read; count is the number the notice tells.
    QCoro::Task<> markRead(HistoryEntryTest test, int count);
    // Asks, then ends the receive session from this side (telling the sender while files
    // are coming).
    QCoro::Task<> cancelReceive(QString senderName);
    // Copies the entries into the folder (overwrite or numbered names); the ids saved.
    QCoro::Task<QStringList> saveInto(QList<HistoryEntry> entries, QString folder, bool overwrite);

    // "text/uri-list" with the entries' stored files (in the given order) and this
    // program's own format with their ids, which the window's drop target refuses.
    QVariantMap dragData(const QList<HistoryEntry> &entries);

    // Where an entry's stored file is, or nothing (an error notice was shown) when its
    // name leads outside the receive folder.
    std::optional<QString> storedFileOf(const HistoryEntry &entry);

private:
    void showError(const QString &text);
    void showInfo(const QString &text);
    // After a delete: the info notice when nothing failed, else an error notice that starts
    // with what was done (done, when not empty) and names each file that was kept.
    void reportRemoval(const HistoryRemoval &removal, const QString &done);

    UiContext &m_ui;
    InboxSelection &m_selection;
};

} // namespace parcelo
