#pragma once

#include "core/records/historyentry.h"
#include "transfer/history/receivehistoryservice.h"
#include "ui/screens/inbox/inboxrules.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace parcelo {

// Every entry of the receive history as a row, newest first. It follows the history by
// its changes: a received file is one row inserted at the top, a removed or edited entry
// one row removed or changed; the whole list is read only when the history was replaced by
// an independently made list (an edit that saved the list anew), and even then the views
// get row insertions, removals and changes, never a reset, so they keep their place.
class InboxHistoryModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        FileNameRole, // on one line, whatever breaks the sender put in it
        FilePathRole, // the stored file, "" when the entry points outside the receive folder
        FileTypeRole,
        SizeTextRole,
        SubtitleRole,
        UnreadRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    // What a row shows beyond its entry, asked when a view reads it.
    struct Lookups
    {
        std::function<QString(const HistoryEntry &)> filePath;
        std::function<QString(const HistoryEntry &)> subtitle;
        std::function<bool(const QString &id)> selected;
    };

    explicit InboxHistoryModel(Lookups lookups, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to this state of the history. Returns whether any row came, went or
    // changed.
    bool setHistory(const HistoryList &history);

    const HistoryEntry &entryAt(int row) const { return m_rows.at(row).entry; }
    // The row of an entry, -1 when it is not in the history.
    int rowOf(const QString &id) const;
    bool contains(const QString &id) const { return m_positionById.contains(id); }
    const SenderTally &tally() const { return m_tally; }

    // Tells the views that a role of every row, or of the given entries, reads anew.
    void refreshRole(int role);
    void refreshRole(int role, const QList<QString> &ids);

private:
    struct Row
    {
        qsizetype position; // in the history's list; rows are in falling position order
        HistoryEntry entry;
    };
    int rowOfPosition(qsizetype position) const;
    bool followChanges(const NewestFirstList<HistoryEntry> &next);
    void replaceRows(const NewestFirstList<HistoryEntry> &next);
    void recount();

    Lookups m_lookups;
    QList<Row> m_rows;
    QHash<QString, qsizetype> m_positionById;
    HistoryList m_history;
    SenderTally m_tally;
};

// The rows of one sender, or all rows: the chip filter over the history rows. A change of
// the chosen sender removes and inserts rows (the views keep their place); a received file
// of another sender is filtered out as it arrives.
class InboxSenderFilter : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // nothing: every sender; otherwise the fingerprint (none for entries without a sender).
    using Choice = std::optional<std::optional<QString>>;

    explicit InboxSenderFilter(InboxHistoryModel &rows, QObject *parent = nullptr);

    void setChoice(const Choice &choice);
    const Choice &choice() const { return m_choice; }
    int count() const { return rowCount(); }
    const HistoryEntry &entryAt(int row) const;
    // The row of an entry, -1 when it is not shown.
    int rowOf(const QString &id) const;
    bool shows(const HistoryEntry &entry) const;

Q_SIGNALS:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    InboxHistoryModel &m_rows;
    Choice m_choice;
    int m_lastCount = 0;
};

// One filter chip: the "all" chip (index -1) or a sender's.
struct InboxChip
{
    int index = -1;
    QString key; // the sender's fingerprint; "" for the all chip, "-" without a sender
    QString label;
    int deviceType = -1; // -1: no icon
    bool selected = false;
    int unread = 0;
    QString accessibleName; // the label, or more where two chips would read alike

    bool operator==(const InboxChip &) const = default;
};

// The chips as a list model: a change of a count or of the chosen chip changes that chip's
// row only; only a change of the senders themselves (one came or went, or their order
// changed) makes the chips anew.
class InboxChipsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        IndexRole = Qt::UserRole + 1,
        LabelRole, // on one line, whatever breaks the sender put in its name
        DeviceTypeRole,
        SelectedRole,
        UnreadRole,
        AccessibleNameRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setChips(const QList<InboxChip> &chips);
    const QList<InboxChip> &chips() const { return m_chips; }

private:
    QList<InboxChip> m_chips;
};

} // namespace parcelo
