#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// Where an item dropped at insertion slot `slot` (counted in the list before the move,
// so the moved item itself still counts) ends up: one less when it moves down.
int adjustedDropIndex(int oldIndex, int slot);

// A list model showing another model's rows in an order of its own: moveItem() reorders
// at once, without waiting for the source; any change of the source (a new list) drops
// the own order and shows the source's. The rows keep the source's roles.
class ReorderableListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *sourceModel READ sourceModel WRITE setSourceModel NOTIFY
            sourceModelChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    QAbstractItemModel *sourceModel() const { return m_source; }
    void setSourceModel(QAbstractItemModel *model);

    // Moves the row at `from` so that it ends at `to` (both final positions); false when
    // either is outside the list or they are equal.
    Q_INVOKABLE bool moveItem(int from, int to);
    // The source row shown at a row.
    int sourceRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void sourceModelChanged();

private:
    void takeSourceOrder();

    QPointer<QAbstractItemModel> m_source;
    QList<int> m_order;
};

} // namespace parcelo
