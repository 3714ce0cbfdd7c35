/*
 * Serves device rows to QML as a flat model whose content is replaced as a whole. setRows() swaps
 * the list inside a model reset, after which views ask again through rowCount() and data().
 */
#include "ui/screens/devices/devicerowsmodel.h"

#include "ui/shell/text/peertext.h"

namespace parcelo {

void DeviceRowsModel::setRows(QList<DeviceRow> rows)
{
    // A reset makes views rebuild their delegates, so an equal list must stop here.
    if (rows == m_rows)
        return;
    // Compared before the move but signalled after the reset, so listeners read the new size.
    // Replacing three rows by three others resets without this signal.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int DeviceRowsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DeviceRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DeviceRow &row = m_rows.at(index.row());
    switch (role) {
    case FingerprintRole:
        return row.fingerprint;
    case NameRole:
    case Qt::DisplayRole:
        return peerTextOnOneLine(row.name);
    case GlyphRole:
        return row.glyph;
    case IpRole:
        return row.ip;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceRowsModel::roleNames() const
{
    return {
        {FingerprintRole, "fingerprint"}, {NameRole, "name"}, {GlyphRole, "glyph"}, {IpRole, "ip"}};
}

} // namespace parcelo
