#include "transfer/history/receivehistoryservice.h"

#include "core/async/rundetached.h"
#include "core/json/jsonparse.h"
#include "core/persistence/preferencekeys.h"
#include "core/persistence/preferencesstore.h"
#include "core/util/ids.h"
#include "transfer/receive/receivepaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <exception>
#include <unistd.h>

namespace parcelo {

QList<HistoryEntry> loadReceiveHistory(const PreferencesStore &prefs, const Logger &logger)
{
    QList<HistoryEntry> entries;
    const QStringList texts
        = prefs.getStringList(QString::fromLatin1(prefkeys::kFiles)).value_or(QStringList());
    for (const QString &text : texts) {
        try {
            entries.append(
                HistoryEntry::fromJson(parseJson(text.toUtf8(), QStringLiteral("HistoryEntry"))));
        } catch (const std::exception &error) {
            // A damaged entry is dropped; the rest of the Inbox stays.
            logger.warning(QStringLiteral("Dropping a stored history entry that does not decode"),
                QString::fromUtf8(error.what()));
        }
    }
    return entries;
}

namespace {

// Straight from the entries to their UTF-8 texts: the list of a large Inbox is tens of MiB,
// and every copy of it on the way (as UTF-16, or as a list of the store's values) counted.
template <typename Entries> void writeEntries(PreferencesStore &prefs, const Entries &entries)
{
    std::vector<std::string> texts;
    texts.reserve(std::size_t(entries.size()));
    for (const HistoryEntry &entry : entries)
        texts.push_back(encodeJson(entry.toJson()).toStdString());
    prefs.setUtf8StringList(QString::fromLatin1(prefkeys::kFiles), std::move(texts));
}

} // namespace

void writeReceiveHistory(PreferencesStore &prefs, const QList<HistoryEntry> &entries)
{
    writeEntries(prefs, entries);
}

void writeReceiveHistory(PreferencesStore &prefs, const NewestFirstList<HistoryEntry> &entries)
{
    writeEntries(prefs, entries);
}

ReceiveHistoryService::ReceiveHistoryService(
    PreferencesStore &prefs, QString receiveDir, Clock &clock)
    : StateNotifier<HistoryList>(std::make_shared<const NewestFirstList<HistoryEntry>>())
    , m_prefs(prefs)
    , m_receiveDir(std::move(receiveDir))
    , m_clock(clock)
    , m_logger(QStringLiteral("ReceiveHistory"))
{
    publish(loadReceiveHistory(m_prefs, m_logger));
}

void ReceiveHistoryService::publish(QList<HistoryEntry> list)
{
    publish(NewestFirstList<HistoryEntry>::fromList(list));
}

void ReceiveHistoryService::publish(NewestFirstList<HistoryEntry> list)
{
    m_names.clear();
    m_namesUnique = true;
    list.forEachWithPosition([this](qsizetype position, const HistoryEntry &entry) {
        if (m_names.contains(entry.fileName))
            m_namesUnique = false; // a stored list may hold a name twice
        else
            m_names.insert(entry.fileName, position);
    });
    setState(std::make_shared<const NewestFirstList<HistoryEntry>>(std::move(list)));
}

template <typename Entries> void ReceiveHistoryService::writeNow(const Entries &list)
{
    m_saveCall.reset();
    writeReceiveHistory(m_prefs, list);
    m_dirty = false;
}

void ReceiveHistoryService::scheduleSave()
{
    m_saveCall = m_clock.schedule(kHistorySaveDelay, [this] {
        m_saveCall.reset();
        runDetached(flush(), m_logger, QStringLiteral("Could not save receive history"));
    });
}

QCoro::Task<> ReceiveHistoryService::addEntry(HistoryEntryInput input)
{
    return addEntries({std::move(input)});
}

QList<HistoryEntry> ReceiveHistoryService::newEntries(const QList<HistoryEntryInput> &inputs) const
{
    QList<HistoryEntry> added;
    for (const HistoryEntryInput &input : inputs) {
        added.append(HistoryEntry {newRandomId(), input.fileName, input.fileType, input.fileSize,
            m_clock.wallTime().toUTC(), input.fingerprint, input.alias, true});
    }
    return added;
}

QCoro::Task<> ReceiveHistoryService::addEntries(QList<HistoryEntryInput> inputs)
{
    const QList<HistoryEntry> added = newEntries(inputs);
    if (added.isEmpty())
        co_return;
    co_await m_queue.lock();
    SerialQueue::Releaser releaser(m_queue);
    insertEntries(added);
}

QCoro::Task<> ReceiveHistoryService::addPlacedEntry(
    HistoryEntryInput input, std::function<void()> place)
{
    const QList<HistoryEntry> added = newEntries({input});
    co_await m_queue.lock();
    SerialQueue::Releaser releaser(m_queue);
    place(); // a failure leaves the history as it was
    insertEntries(added);
}

void ReceiveHistoryService::insertEntries(const QList<HistoryEntry> &added)
{
    QSet<QString> names;
    bool repeated = false;
    for (const HistoryEntry &entry : added) {
        repeated = repeated || names.contains(entry.fileName);
        names.insert(entry.fileName);
    }
    if (!repeated && m_namesUnique) {
        // The new entries go in front; the one entry each name replaces (if any) is found
        // by the name index and taken out. Nothing else is copied.
        NewestFirstList<HistoryEntry> next = *state();
        for (const HistoryEntry &entry : added) {
            const auto old = m_names.constFind(entry.fileName);
            if (old != m_names.constEnd())
                next.removeAt(*old);
        }
        for (qsizetype i = added.size() - 1; i >= 0; --i)
            m_names.insert(added.at(i).fileName, next.prepend(added.at(i)));
        setState(std::make_shared<const NewestFirstList<HistoryEntry>>(std::move(next)));
    } else {
        QList<HistoryEntry> next = added;
        for (const HistoryEntry &entry : *state()) {
            if (!names.contains(entry.fileName))
                next.append(entry);
        }
        publish(std::move(next));
    }
    m_dirty = true;
    scheduleSave();
}

QCoro::Task<> ReceiveHistoryService::flush()
{
    if (!m_dirty)
        co_return;
    m_saveCall.reset();
    co_await m_queue.lock();
    SerialQueue::Releaser releaser(m_queue);
    if (m_dirty)
        writeNow(*state());
}

QCoro::Task<> ReceiveHistoryService::persist(QList<HistoryEntry> list)
{
    writeNow(list);
    co_return;
}

QCoro::Task<> ReceiveHistoryService::markRead(HistoryEntryTest test)
{
    co_await m_queue.lock();
    SerialQueue::Releaser releaser(m_queue);
    QList<HistoryEntry> next = state()->toList();
    for (HistoryEntry &entry : next) {
        if (test(entry))
            entry.unread = false;
    }
    publish(next);
    writeNow(next);
}

QCoro::Task<HistoryRemoval> ReceiveHistoryService::removeEntry(QString id)
{
    co_await m_queue.lock();
    SerialQueue::Releaser releaser(m_queue);
    // The first entry of that id only (a hand-edited list may repeat one).
    bool found = false;
    const HistoryEntryTest firstOfId = [&found, &id](const HistoryEntry &e) {
        if (found || e.id != id)
            return false;
        found = true;
        return true;
    };
    co_return removeMatching(firstOfId);
}

QCoro::Task<HistoryRemoval> ReceiveHistoryService::removeEntries(HistoryEntryTest test)
{
    co_await m_queue.lock();
    SerialQueue::Releaser releaser(m_queue);
    co_return removeMatching(test);
}

HistoryRemoval ReceiveHistoryService::removeMatching(const HistoryEntryTest &test)
{
    HistoryRemoval removal;
    QList<HistoryEntry> next;
    // Still inside the step: a new file of the same name is placed by a later step only.
    for (const HistoryEntry &entry : *state()) {
        if (!test(entry)) {
            next.append(entry);
        } else if (const std::optional<QString> reason = deleteStoredFile(entry.fileName)) {
            removal.failures.append({entry, *reason});
            next.append(entry); // kept: its file is still there
        } else {
            ++removal.removed;
        }
    }
    if (removal.removed == 0)
        return removal;
    publish(next);
    // Written now; should the write fail, the change stays pending for the next save.
    m_dirty = true;
    writeNow(next);
    return removal;
}

std::optional<QString> ReceiveHistoryService::deleteStoredFile(const QString &fileName)
{
    const std::optional<QString> path = pathUnderDirectory(m_receiveDir, fileName);
    if (!path) {
        m_logger.warning(QStringLiteral("Not deleting a history file outside the receive folder: ")
            + escapeForLog(fileName));
        return std::nullopt;
    }
    // A link in place of the file goes itself; what it points to stays.
    if (::unlink(QFile::encodeName(*path).constData()) == 0 || errno == ENOENT)
        return std::nullopt;
    const int error = errno;
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    m_logger.warning(
        QStringLiteral("Could not delete the received file ") + escapeForLog(fileName), reason);
    return reason;
}

std::optional<QString> ReceiveHistoryService::historyEntryFilePath(const HistoryEntry &entry) const
{
    std::optional<QString> path = pathUnderDirectory(m_receiveDir, entry.fileName);
    if (!path)
        return std::nullopt;
    // The receiver never makes links; one in place of the file that leads out of the folder
    // was put there by someone else, and opening or copying it would reach its target.
    const QFileInfo info(*path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        const QString root = QFileInfo(m_receiveDir).canonicalFilePath();
        if (target.isEmpty() || root.isEmpty() || !target.startsWith(root + u'/'))
            return std::nullopt;
    }
    return path;
}

int ReceiveHistoryService::unreadCount() const
{
    return int(std::count_if(
        state()->begin(), state()->end(), [](const HistoryEntry &e) { return e.unread; }));
}

} // namespace parcelo
