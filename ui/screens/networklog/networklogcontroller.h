#pragma once

#include "core/log/networklogservice.h"
#include "ui/screens/networklog/systeminfo.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace parcelo {

class StateChangeSignal;
class UiContext;

// The network log's lines, oldest first, following the log live: a new line is inserted
// at the end (and the oldest removed past the log's capacity) without resetting the view.
class NetworkLogLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { PrefixRole = Qt::UserRole + 1, TextRole };

    explicit NetworkLogLinesModel(QObject *parent = nullptr);

    // Takes the log's current state; each change of the log is one added line or a clear.
    void update(NetworkLogList next);
    const NetworkLogList &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    NetworkLogList m_lines;
    // Lines at the front that count as removed already (while a full log turns over).
    int m_skip = 0;
};

// The Network Log & Info page's state and actions.
class NetworkLogController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NetworkLog)
    QML_SINGLETON
    Q_PROPERTY(NetworkLogLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged)
    // Changes whenever a fact of the information tab may have changed.
    Q_PROPERTY(int infoRevision READ infoRevision NOTIFY infoChanged)

public:
    explicit NetworkLogController(UiContext &ui);
    ~NetworkLogController() override;
    static NetworkLogController *create(QQmlEngine *qml, QJSEngine *);

    NetworkLogLinesModel *lines() { return &m_model; }
    bool isEmpty() const { return m_model.rowCount() == 0; }
    int infoRevision() const { return m_infoRevision; }

    // The rows of the information tab ({label, value} each) for a page of that size.
    Q_INVOKABLE QVariantList infoRows(qreal pageWidth, qreal pageHeight) const;
    // Every line of the log, oldest first, one per line.
    QString logText() const;
    // The facts right now; the page size stands in for an unreadable display list.
    SystemFacts facts(QSizeF pageSize) const;

    Q_INVOKABLE void copyLog(QQuickItem *page);
    Q_INVOKABLE void clearLog();
    Q_INVOKABLE void copySystemInfo(QQuickItem *page);
    // Asks first; only an explicit confirmation, with the page still shown, resets.
    Q_INVOKABLE void confirmReset(QQuickItem *page);

    QCoro::Task<> runConfirmReset(QPointer<QQuickItem> page);

Q_SIGNALS:
    void emptyChanged();
    void infoChanged();

private:
    void bumpInfo();
    bool copyToClipboard(const QString &text, const QPointer<QQuickItem> &page);

    UiContext &m_ui;
    NetworkLogLinesModel m_model;
    int m_infoRevision = 0;
};

} // namespace parcelo
