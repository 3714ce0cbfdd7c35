#pragma once

#include "ui/screens/send/sendviewstate.h"
#include "ui/shell/transfer/transferprogressinfo.h"

#include <QAbstractListModel>
#include <QHash>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// The rows of one device list of the Send tab, with each device's running upload.
class SendDeviceModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IpRole = Qt::UserRole + 1,
        NameRole,
        DeviceModelRole,
        DeviceTypeRole,
        PairedRole,
        FingerprintRole,
        ProgressRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Keeps the delegates of rows whose device stays at its place; resets otherwise.
    void setDevices(const QList<Device> &devices, const PairedLookup &paired);
    void setProgress(const QHash<QString, TransferProgressInfo> &byIp);

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        Device device;
        QString name;
        bool paired = false;
        std::optional<TransferProgressInfo> progress;
    };
    QList<Row> m_rows;
    QHash<QString, TransferProgressInfo> m_progress;
};

} // namespace parcelo
