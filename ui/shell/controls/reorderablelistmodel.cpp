/*
 * Shows a source model's rows through m_order, where the position is the shown row and the value
 * is the source row. A move permutes m_order alone and leaves the source untouched, while a change
 * signal from the source rebuilds it as 0, 1, 2 and so on. Cell data is not cached but read from
 * the source on each call.
 */
#include "ui/shell/controls/reorderablelistmodel.h"

namespace parcelo {

int adjustedDropIndex(int oldIndex, int slot)
{
    // Taking the item out shifts the later slots by one: old index 1 with slot 3 ends at 2, with
    // slot 0 at 0.
    return oldIndex < slot ? slot - 1 : slot;
}

void ReorderableListModel::setSourceModel(QAbstractItemModel *model)
{
    if (model == m_source)
        return;
    // Otherwise later changes of the old source would still reset the order.
    if (m_source)
        m_source->disconnect(this);
    m_source = model;
    if (model) {
        // Every change of the source is a new list: its order replaces ours.
        connect(
            model, &QAbstractItemModel::modelReset, this, &ReorderableListModel::takeSourceOrder);
        connect(model, &QAbstractItemModel::layoutChanged, this,
            &ReorderableListModel::takeSourceOrder);
        connect(
            model, &QAbstractItemModel::rowsInserted, this, &ReorderableListModel::takeSourceOrder);
        connect(
            model, &QAbstractItemModel::rowsRemoved, this, &ReorderableListModel::takeSourceOrder);
        connect(
            model, &QAbstractItemModel::rowsMoved, this, &ReorderableListModel::takeSourceOrder);
        connect(
            model, &QAbstractItemModel::dataChanged, this, &ReorderableListModel::takeSourceOrder);
    }
    takeSourceOrder();
    Q_EMIT sourceModelChanged();
}

void ReorderableListModel::takeSourceOrder()
{
    beginResetModel();
    m_order.clear();
    const int rows = m_source ? m_source->rowCount() : 0;
    for (int i = 0; i < rows; ++i)
        m_order.append(i);
    endResetModel();
}

bool ReorderableListModel::moveItem(int from, int to)
{
    const int n = int(m_order.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return false;
    // beginMoveRows counts its destination before the move, like a drop slot.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // With rows A, B, C, D, a move from 0 to 2 announces destination 3 and leaves B, C, A, D.
    m_order.move(from, to);
    endMoveRows();
    return true;
}

int ReorderableListModel::sourceRow(int row) const
{
    return row >= 0 && row < m_order.size() ? m_order.at(row) : -1;
}

int ReorderableListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no rows below a valid parent.
    return parent.isValid() ? 0 : int(m_order.size());
}

QVariant ReorderableListModel::data(const QModelIndex &index, int role) const
{
    if (!m_source || !index.isValid() || index.row() >= m_order.size())
        return {};
    return m_source->data(m_source->index(m_order.at(index.row()), 0), role);
}

QHash<int, QByteArray> ReorderableListModel::roleNames() const
{
    return m_source ? m_source->roleNames() : QAbstractListModel::roleNames();
}

} // namespace parcelo
