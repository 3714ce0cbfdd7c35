/*
 * Presents the receive history as list rows, filters them by sender and holds the sender chips. A
 * new history goes through setHistory(), which applies the differences from the previous list if
 * it can follow them and otherwise matches the two lists by id. Each row keeps its entry's
 * position in the history, and the id hash and the tally are updated together with the rows, so
 * lookups and counts need no scan. The filter reads entries straight from the source model, and
 * its count signal follows row changes. The chips model tells changed values from a changed set of
 * senders.
 */
#include "ui/screens/inbox/inboxhistorymodel.h"

#include "ui/shell/text/displaytext.h"
#include "ui/shell/text/peertext.h"

#include <QSet>
#include <algorithm>

namespace parcelo {

InboxHistoryModel::InboxHistoryModel(Lookups lookups, QObject *parent)
    : QAbstractListModel(parent)
    , m_lookups(std::move(lookups))
{
}

// A valid parent means a question about children, which a flat list does not have.
int InboxHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> InboxHistoryModel::roleNames() const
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

QVariant InboxHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistoryEntry &entry = m_rows.at(index.row()).entry;
    switch (role) {
    case Qt::DisplayRole:
    case FileNameRole:
        return peerTextOnOneLine(entry.fileName);
    case EntryIdRole:
        return entry.id;
    case FilePathRole:
        // Each lookup may be left empty: path and subtitle then come back as empty strings, and
        // selected as false.
        return m_lookups.filePath ? m_lookups.filePath(entry) : QString();
    case FileTypeRole:
        return int(entry.fileType);
    case SizeTextRole:
        return formatSizeForDisplay(entry.fileSize);
    case SubtitleRole:
        return m_lookups.subtitle ? m_lookups.subtitle(entry) : QString();
    case UnreadRole:
        return entry.unread;
    case SelectedRole:
        return m_lookups.selected && m_lookups.selected(entry.id);
    default:
        return {};
    }
}

// Binary search, which needs the rows sorted by falling position. With positions 9, 7, 4, a search
// for 7 stops at row 1 and matches. A search for 8 stops at the same row, finds 7 there and
// returns -1.
int InboxHistoryModel::rowOfPosition(qsizetype position) const
{
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), position,
        [](const Row &row, qsizetype p) { return row.position > p; });
    return it != m_rows.end() && it->position == position ? int(it - m_rows.begin()) : -1;
}

// The hash leads to a position and not to a row, because rows inserted on top shift the row
// numbers while the positions stay as they are.
int InboxHistoryModel::rowOf(const QString &id) const
{
    const auto it = m_positionById.constFind(id);
    return it == m_positionById.constEnd() ? -1 : rowOfPosition(*it);
}

// Returns whether the rows may have changed. A first list that is empty gives false, since there
// were no rows before and there are none after.
bool InboxHistoryModel::setHistory(const HistoryList &history)
{
    if (history == m_history)
        return false;
    static const NewestFirstList<HistoryEntry> kEmpty;
    const NewestFirstList<HistoryEntry> &next = history ? *history : kEmpty;
    const qsizetype before = m_rows.size();
    bool changed = true;
    if (!m_history || !followChanges(next)) {
        replaceRows(next);
        changed = before > 0 || !m_rows.isEmpty();
    }
    // Stored last: followChanges() compares against the old list, and the entries it gets as
    // before belong to that list, which must live until then.
    m_history = history;
    return changed;
}

// The common case: the new list was made from the one shown by adding (received files)
// and removing (an older entry of a name received again) entries, so only the changed
// blocks are read.
bool InboxHistoryModel::followChanges(const NewestFirstList<HistoryEntry> &next)
{
    // A null before marks an added entry, a null after a removed one, and two pointers an entry
    // changed in place.
    struct Change
    {
        qsizetype position;
        const HistoryEntry *before;
        const HistoryEntry *after;
    };
    // Changes are collected and checked before a row is touched, so a false return leaves the
    // model as it was and replaceRows() can start from intact rows.
    QList<Change> changes;
    if (!next.forEachChangeSince(*m_history,
            [&](qsizetype position, const HistoryEntry *before, const HistoryEntry *after) {
                changes.append({position, before, after});
            }))
        return false;
    // Added entries must lie above the newest row, since they are inserted as one block on top.
    // With 9 as the top position, an added 10 can be followed, while an added 8 makes the model
    // read the whole list.
    const qsizetype top = m_rows.isEmpty() ? -1 : m_rows.first().position;
    for (const Change &change : changes) {
        const bool valid = change.before ? rowOfPosition(change.position) >= 0
                                         : change.position > top && change.after;
        if (!valid || (change.after && !change.before && m_positionById.contains(change.after->id)))
            return false; // not a history this model knows how to follow: read it whole
    }

    bool exact = true;
    QList<Row> added;
    for (const Change &change : changes) {
        if (!change.before) {
            added.append({change.position, *change.after});
            continue;
        }
        // Looked up again for each change, because earlier removals in this loop shift the rows
        // below them.
        const int row = rowOfPosition(change.position);
        if (!change.after) {
            beginRemoveRows(QModelIndex(), row, row);
            // Must precede removeAt(), as the id is read from the row about to go.
            m_positionById.remove(m_rows.at(row).entry.id);
            m_rows.removeAt(row);
            endRemoveRows();
            // The tally call stands to the left of && so that it runs even after an earlier one
            // has failed. One false result leads to the recount at the end.
            exact = m_tally.remove(change.position, *change.before) && exact;
            continue;
        }
        // The old id is taken out before the new one goes in, which holds whether or not the edit
        // changed the id.
        m_positionById.remove(change.before->id);
        m_positionById.insert(change.after->id, change.position);
        m_rows[row].entry = *change.after;
        Q_EMIT dataChanged(index(row), index(row));
        exact = m_tally.change(change.position, *change.before, *change.after) && exact;
    }
    if (!added.isEmpty()) {
        // Newest first, as the changes came.
        beginInsertRows(QModelIndex(), 0, int(added.size()) - 1);
        for (const Row &row : added) {
            m_positionById.insert(row.entry.id, row.position);
            m_tally.add(row.position, row.entry);
        }
        // Prepending from the back keeps the order: for added positions 12 and 11, 11 goes in
        // front first and then 12, giving 12, 11 and the older rows.
        for (auto it = added.crbegin(); it != added.crend(); ++it)
            m_rows.prepend(*it); // QList keeps room in front: no copy of the other rows
        endInsertRows();
    }
    if (!exact)
        recount();
    return true;
}

// An independently made list (an edit saved the list anew, or the first state): the
// entries are matched by id, and the views get the removals, insertions and changes.
void InboxHistoryModel::replaceRows(const NewestFirstList<HistoryEntry> &next)
{
    QList<Row> fresh;
    fresh.reserve(next.size());
    next.forEachWithPosition([&](qsizetype position, const HistoryEntry &entry) {
        fresh.append({position, entry});
    });
    // Maps each id to its row in the new list. A repeated id overwrites its earlier entry, so ids
    // a, b, a give a hash of 2 for 3 rows, and that difference reveals the duplicate.
    QHash<QString, qsizetype> freshIndex;
    freshIndex.reserve(fresh.size());
    for (qsizetype i = 0; i < fresh.size(); ++i)
        freshIndex.insert(fresh.at(i).entry.id, i);

    const auto reset = [&] {
        beginResetModel();
        m_rows = fresh;
        endResetModel();
    };
    if (freshIndex.size() != fresh.size()) {
        // A hand-edited store may hold an id twice: no matching by id then.
        reset();
    } else {
        // Rows that went, from the bottom up, a run at a time.
        for (qsizetype r = m_rows.size() - 1; r >= 0;) {
            if (freshIndex.contains(m_rows.at(r).entry.id)) {
                --r;
                continue;
            }
            qsizetype first = r;
            while (first > 0 && !freshIndex.contains(m_rows.at(first - 1).entry.id))
                --first;
            beginRemoveRows(QModelIndex(), int(first), int(r));
            m_rows.remove(first, r - first + 1);
            endRemoveRows();
            r = first - 1;
        }
        // The rows that stay keep their order in every history edit; anything else is new.
        bool ordered = true;
        // The insertion walk below depends on this order: it looks for the next remaining row
        // further down the new list. If two remaining rows had swapped places, it would not find
        // the second one.
        for (qsizetype r = 1; r < m_rows.size() && ordered; ++r) {
            ordered = freshIndex.value(m_rows.at(r - 1).entry.id)
                < freshIndex.value(m_rows.at(r).entry.id);
        }
        if (!ordered) {
            reset();
        } else {
            // Rows that came, a run at a time.
            qsizetype r = 0;
            // Walks both lists in step. With b, d shown and a, b, c, d wanted, a goes in at row 0,
            // b matches, c goes in at row 2 and d matches. Afterwards both lists hold the same ids
            // in the same order.
            for (qsizetype i = 0; i < fresh.size();) {
                if (r < m_rows.size() && m_rows.at(r).entry.id == fresh.at(i).entry.id) {
                    ++r;
                    ++i;
                    continue;
                }
                qsizetype end = i;
                const QString stop = r < m_rows.size() ? m_rows.at(r).entry.id : QString();
                while (end < fresh.size() && fresh.at(end).entry.id != stop)
                    ++end;
                beginInsertRows(QModelIndex(), int(r), int(r + end - i - 1));
                // Makes room for the run in one step and fills it before endInsertRows(), so views
                // do not get to read the blank rows.
                m_rows.insert(r, end - i, Row {});
                for (qsizetype k = i; k < end; ++k)
                    m_rows[r + k - i] = fresh.at(k);
                endInsertRows();
                r += end - i;
                i = end;
            }
            // Rows that changed, a run at a time.
            qsizetype runStart = -1;
            // Runs one step past the last row to close a run that reaches the end. If rows 1 and 2
            // of 3 differ, the run starts at 1 and is reported as 1 to 2 when k is 3.
            for (qsizetype k = 0; k <= m_rows.size(); ++k) {
                const bool differs
                    = k < m_rows.size() && !(m_rows.at(k).entry == fresh.at(k).entry);
                // Copied even when the entries are equal, because the position may differ in the
                // new list. Position changes alone send no signal, as no role shows them.
                if (k < m_rows.size())
                    m_rows[k] = fresh.at(k);
                if (differs && runStart < 0)
                    runStart = k;
                if (!differs && runStart >= 0) {
                    Q_EMIT dataChanged(index(int(runStart)), index(int(k - 1)));
                    runStart = -1;
                }
            }
        }
    }
    m_positionById.clear();
    m_positionById.reserve(m_rows.size());
    for (const Row &row : std::as_const(m_rows))
        m_positionById.insert(row.entry.id, row.position);
    recount();
}

void InboxHistoryModel::recount()
{
    m_tally.clear();
    for (const Row &row : std::as_const(m_rows))
        m_tally.add(row.position, row.entry);
}

void InboxHistoryModel::refreshRole(int role)
{
    // An empty model has no first or last index to name in the signal.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {role});
}

// Sends one signal per row, since the ids may be scattered. Ids without a row are skipped.
void InboxHistoryModel::refreshRole(int role, const QList<QString> &ids)
{
    for (const QString &id : ids) {
        const int row = rowOf(id);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {role});
    }
}

// ---- the sender filter

InboxSenderFilter::InboxSenderFilter(InboxHistoryModel &rows, QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_rows(rows)
{
    setSourceModel(&rows);
    // Compares with the last count reported, so a reset or layout change that leaves the number of
    // rows equal stays silent.
    const auto recount = [this] {
        const int now = rowCount();
        if (now == m_lastCount)
            return;
        m_lastCount = now;
        Q_EMIT countChanged();
    };
    connect(this, &QAbstractItemModel::rowsInserted, this, recount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(this, &QAbstractItemModel::modelReset, this, recount);
    connect(this, &QAbstractItemModel::layoutChanged, this, recount);
}

// Without a choice each entry passes. The controller uses this same test to find selected entries
// that are no longer shown.
bool InboxSenderFilter::shows(const HistoryEntry &entry) const
{
    return !m_choice || entry.fingerprint == *m_choice;
}

bool InboxSenderFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return shows(m_rows.entryAt(sourceRow));
}

void InboxSenderFilter::setChoice(const Choice &choice)
{
    if (choice == m_choice)
        return;
    m_choice = choice;
    // Has to follow the assignment, because filterAcceptsRow() reads m_choice while the rows are
    // tested again.
    invalidateFilter();
}

// The row is not checked here, so callers must pass one below rowCount(); the controller does so
// through validIndex().
const HistoryEntry &InboxSenderFilter::entryAt(int row) const
{
    return m_rows.entryAt(mapToSource(index(row, 0)).row());
}

// Returns -1 both for an unknown id and for an entry the filter hides, since mapFromSource() then
// gives an invalid index, whose row is -1.
int InboxSenderFilter::rowOf(const QString &id) const
{
    const int source = m_rows.rowOf(id);
    return source < 0 ? -1 : mapFromSource(m_rows.index(source)).row();
}

// ---- the chips

int InboxChipsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_chips.size());
}

QHash<int, QByteArray> InboxChipsModel::roleNames() const
{
    return {
        {IndexRole, "senderIndex"},
        {LabelRole, "label"},
        {DeviceTypeRole, "deviceType"},
        {SelectedRole, "selected"},
        {UnreadRole, "unread"},
        {AccessibleNameRole, "accessibleName"},
    };
}

QVariant InboxChipsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const InboxChip &chip = m_chips.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return peerTextOnOneLine(chip.label);
    case IndexRole:
        return chip.index;
    case DeviceTypeRole:
        return chip.deviceType;
    case SelectedRole:
        return chip.selected;
    case UnreadRole:
        return chip.unread;
    case AccessibleNameRole:
        return chip.accessibleName;
    default:
        return {};
    }
}

// Equal keys in equal order mean the same senders, so just the differing chips are reported and
// views keep the others. If the unread count of the chip in row 2 falls from 3 to 0, one signal
// for row 2 follows. A sender that came, went or moved resets the model.
void InboxChipsModel::setChips(const QList<InboxChip> &chips)
{
    bool sameSenders = chips.size() == m_chips.size();
    for (qsizetype i = 0; sameSenders && i < chips.size(); ++i)
        sameSenders = chips.at(i).key == m_chips.at(i).key;
    if (!sameSenders) {
        beginResetModel();
        m_chips = chips;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < chips.size(); ++i) {
        if (chips.at(i) == m_chips.at(i))
            continue;
        m_chips[i] = chips.at(i);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

} // namespace parcelo
