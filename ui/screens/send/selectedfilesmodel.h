#pragma once

#include "ui/screens/send/sendcontroller.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// A window on the selection for one view of the panel: the first `limit` files (all when
// limit is negative), with name, path, type, size text and folder.
class SelectedFilesModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PathRole,
        FileTypeRole,
        SizeRole,
        SizeTextRole,
        FolderRole,
    };

    explicit SelectedFilesModel(QObject *parent = nullptr);

    int limit() const { return m_limit; }
    void setLimit(int limit);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void limitChanged();
    void countChanged();

private:
    void reload();

    QPointer<SendController> m_view;
    int m_limit = -1;
    QList<CrossFile> m_files;
};

} // namespace parcelo
