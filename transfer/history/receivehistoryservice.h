#pragma once

#include "core/async/clock.h"
#include "core/async/serialqueue.h"
#include "core/log/logger.h"
#include "core/records/historyentry.h"
#include "core/records/newestfirstlist.h"
#include "core/state/statenotifier.h"
#include "transfer/history/historyentryinput.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace parcelo {

class PreferencesStore;

// Newest first. A received file adds its entry without copying the others.
using HistoryList = std::shared_ptr<const NewestFirstList<HistoryEntry>>;
using HistoryEntryTest = std::function<bool(const HistoryEntry &)>;

// A stored file that could not be deleted: its entry stays, so the file stays reachable.
struct HistoryDeleteFailure
{
    HistoryEntry entry;
    QString reason; // the system's, e.g. "Permission denied"
};

// What a removal did: the entries removed (their files deleted or already gone) and those
// kept because their file could not be deleted.
struct HistoryRemoval
{
    int removed = 0;
    QList<HistoryDeleteFailure> failures;
};

// New entries are written this long after the last change, so a burst of received files
// costs one write of the whole list.
inline constexpr std::chrono::milliseconds kHistorySaveDelay {1000};

// The Inbox's list of received files, newest first, kept under the preference "files".
// Every change and every write is a step of one serial queue; a failed step fails only
// its caller. Added entries are saved debounced, edits at once.
class ReceiveHistoryService : public StateNotifier<HistoryList>
{
public:
    // receiveDir: the folder the entries' fileNames are relative to. Loads the stored
    // list at once. The clock dates new entries and runs the debounced save.
    ReceiveHistoryService(
        PreferencesStore &prefs, QString receiveDir, Clock &clock = Clock::system());

    QCoro::Task<> addEntry(HistoryEntryInput input);
    QCoro::Task<> addEntries(QList<HistoryEntryInput> inputs);
    // Runs place (which puts the received file under input.fileName and may throw) and adds
    // its entry as one step of the write queue, so a deletion of an older entry of the same
    // name runs wholly before or wholly after it and never deletes the new file.
    QCoro::Task<> addPlacedEntry(HistoryEntryInput input, std::function<void()> place);
    // Writes pending additions now; nothing when nothing is pending.
    QCoro::Task<> flush();
    QCoro::Task<> markRead(HistoryEntryTest test);
    // Deletes the stored files of the entries and removes the entries whose file is gone
    // (deleted now or before), in one queue step: a file that arrives under the same name
    // meanwhile is placed by a later step. An entry whose file cannot be deleted stays, and
    // the result names it with the system's reason. An entry whose name leads outside the
    // receive folder is removed without touching any file.
    QCoro::Task<HistoryRemoval> removeEntry(QString id);
    QCoro::Task<HistoryRemoval> removeEntries(HistoryEntryTest test);
    // Writes the list now and forgets any pending save.
    QCoro::Task<> persist(QList<HistoryEntry> list);

    int unreadCount() const;
    bool hasPendingSave() const { return m_dirty; }
    const QString &receiveDir() const { return m_receiveDir; }

    // The stored file of an entry, or nothing when its name would lead outside the
    // receive folder (a hand-edited store must not make the Inbox open, copy, drag or
    // delete arbitrary files): "..", absolute names, and links (of a folder on the way or
    // of the file itself) that resolve outside the folder are refused.
    std::optional<QString> historyEntryFilePath(const HistoryEntry &entry) const;

private:
    template <typename Entries> void writeNow(const Entries &list);
    void scheduleSave();
    void publish(QList<HistoryEntry> list);
    void publish(NewestFirstList<HistoryEntry> list);
    // The system's reason when the file of this name exists and cannot be deleted.
    std::optional<QString> deleteStoredFile(const QString &fileName);
    // Deletes the files of the entries that the test selects and removes the entries whose
    // files are gone; under the lock.
    HistoryRemoval removeMatching(const HistoryEntryTest &test);
    QList<HistoryEntry> newEntries(const QList<HistoryEntryInput> &inputs) const;
    // Puts the new entries in front, dropping older entries of their names; under the lock.
    void insertEntries(const QList<HistoryEntry> &added);

    PreferencesStore &m_prefs;
    QString m_receiveDir;
    Clock &m_clock;
    std::unique_ptr<ScheduledCall> m_saveCall;
    SerialQueue m_queue;
    bool m_dirty = false;
    // Where each fileName of the current list stands, so a new entry finds the one it
    // replaces (if any) without a walk through the whole list. A stored list that holds a
    // name twice is handled the long way.
    QHash<QString, qsizetype> m_names;
    bool m_namesUnique = true;
    Logger m_logger;
};

QList<HistoryEntry> loadReceiveHistory(const PreferencesStore &prefs, const Logger &logger);
void writeReceiveHistory(PreferencesStore &prefs, const QList<HistoryEntry> &entries);
void writeReceiveHistory(PreferencesStore &prefs, const NewestFirstList<HistoryEntry> &entries);

} // namespace parcelo
