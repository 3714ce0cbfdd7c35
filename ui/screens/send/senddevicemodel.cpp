/*
 * Holds one row for each device and merges two independent inputs: setDevices() brings the devices
 * and their pairing, setProgress() the uploads by address. The last progress map is kept, so the
 * two may be called in any order. Both compare with the old rows and notify views only of what
 * changed.
 */
#include "ui/screens/send/senddevicemodel.h"

#include "ui/screens/send/sendrules.h"
#include "ui/screens/send/uploadprogress.h"
#include "ui/shell/text/displaytext.h"
#include "ui/shell/text/texts.h"

namespace parcelo {

namespace {

// For a favorite the edited alias wins, then the stored one; the name the device announces is used
// only without a favorite.
QString shownName(const Device &device, const FavoriteDevice *favorite)
{
    if (favorite)
        return favorite->editedAlias.value_or(favorite->alias);
    return device.alias;
}

} // namespace

int SendDeviceModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SendDeviceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case IpRole:
        return row.device.ip;
    case NameRole:
        return row.name;
    case DeviceModelRole:
        return row.device.deviceModel.value_or(QString());
    case DeviceTypeRole:
        return int(row.device.deviceType);
    case PairedRole:
        return row.paired;
    case FingerprintRole:
        return row.device.fingerprint;
    case ProgressRole:
        // An invalid QVariant reaches QML as undefined, which tells "no upload" from an upload at
        // its start.
        return row.progress ? QVariant::fromValue(*row.progress) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> SendDeviceModel::roleNames() const
{
    return {{IpRole, "ip"}, {NameRole, "name"}, {DeviceModelRole, "deviceModel"},
        {DeviceTypeRole, "deviceType"}, {PairedRole, "paired"}, {FingerprintRole, "fingerprint"},
        {ProgressRole, "progress"}};
}

void SendDeviceModel::setDevices(const QList<Device> &devices, const PairedLookup &paired)
{
    QList<Row> rows;
    rows.reserve(devices.size());
    for (const Device &device : devices) {
        const FavoriteDevice *favorite = paired.find(device.fingerprint);
        // A favorite without a pairId still lends its name but does not count as paired.
        Row row {device, shownName(device, favorite), favorite && favorite->pairId.has_value(),
            std::nullopt};
        // Taken from the kept map, otherwise a device update would blank a running upload until
        // the next setProgress().
        if (const auto at = m_progress.constFind(device.ip); at != m_progress.cend())
            row.progress = *at;
        rows.append(std::move(row));
    }
    // Rows are matched by address at the same index: A, B becoming B, A resets the model, while a
    // new alias for B only updates row 1.
    bool samePlaces = rows.size() == m_rows.size();
    for (qsizetype i = 0; samePlaces && i < rows.size(); ++i)
        samePlaces = rows[i].device.ip == m_rows[i].device.ip;
    if (!samePlaces) {
        beginResetModel();
        // Must be read before the move replaces the old rows.
        const bool countMoved = rows.size() != m_rows.size();
        m_rows = std::move(rows);
        endResetModel();
        if (countMoved)
            Q_EMIT countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row &old = m_rows[i];
        // Decided before the assignment below, since old refers to the very row being overwritten.
        const bool moved = old.device != rows[i].device || old.name != rows[i].name
            || old.paired != rows[i].paired || old.progress != rows[i].progress;
        m_rows[i] = rows[i];
        if (moved)
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

void SendDeviceModel::setProgress(const QHash<QString, TransferProgressInfo> &byIp)
{
    m_progress = byIp;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        std::optional<TransferProgressInfo> progress;
        if (const auto at = byIp.constFind(m_rows[i].device.ip); at != byIp.cend())
            progress = *at;
        // Only rows whose progress differs are announced, and only for this role, so frequent
        // updates leave the other bindings alone.
        if (progress != m_rows[i].progress) {
            m_rows[i].progress = std::move(progress);
            Q_EMIT dataChanged(index(int(i)), index(int(i)), {ProgressRole});
        }
    }
}

} // namespace parcelo
