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
#include <exception>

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

QCoro::Task<> ReceiveHistoryService::removeEntry(QString id)
{
    co_await m_queue.lock();
    SerialQueue::Releaser releaser(m_queue);
    QList<HistoryEntry> next = state()->toList();
    const auto it
        = std::find_if(next.begin(), next.end(), [&](const HistoryEntry &e) { return e.id == id; });
    if (it == next.end())
        co_return;
    const QString removed = it->fileName;
    next.erase(it);
    publish(next);
    writeNow(next);
    // Still inside the step: a new file of the same name is placed by a later step only.
    deleteStoredFile(removed);
}

QCoro::Task<> ReceiveHistoryService::removeEntries(HistoryEntryTest test)
{
    co_await m_queue.lock();
    SerialQueue::Releaser releaser(m_queue);
    QStringList names;
    QList<HistoryEntry> next;
    for (const HistoryEntry &entry : *state()) {
        if (test(entry))
            names.append(entry.fileName);
        else
            next.append(entry);
    }
    publish(next);
    writeNow(next);
    for (const QString &name : names)
        deleteStoredFile(name); // each failure on its own
}

void ReceiveHistoryService::deleteStoredFile(const QString &fileName)
{
    const std::optional<QString> path = pathUnderDirectory(m_receiveDir, fileName);
    if (!path) {
        m_logger.warning(QStringLiteral("Not deleting a history file outside the receive folder: ")
            + escapeForLog(fileName));
        return;
    }
    QFile::remove(*path); // already gone or not removable: the entry is gone either way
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
