#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// One row of a device list as the screens show it.
struct DeviceRow
{
    QString fingerprint;
    QString name;
    int glyph = 0;
    QString ip;
    bool operator==(const DeviceRow &) const = default;
};

// A list of device rows for QML (roles fingerprint, name, glyph, ip; the name on one line,
// whatever breaks the peer put in it). Each new list replaces the old one as a whole; an
// equal list changes nothing.
class DeviceRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the devices screens")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { FingerprintRole = Qt::UserRole + 1, NameRole, GlyphRole, IpRole };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<DeviceRow> rows);
    const QList<DeviceRow> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<DeviceRow> m_rows;
};

} // namespace parcelo
