#pragma once

#include "core/records/receivesessionstate.h"
#include "net/server/serverservice.h"
#include "transfer/send/sendservice.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace parcelo {

// Whether one transfer still runs: the send session with `sessionId`, or with an empty id
// the incoming transfer of the running server. `ended` fires once when it no longer exists.
class TransferWatch : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY existsChanged)

public:
    using QObject::QObject;

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &id);
    bool exists() const { return m_exists; }

    // Whether the transfer exists in these states.
    static bool transferExists(const QString &sessionId, const SendSessionMap &sending,
        const std::optional<ServerState> &server);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void sessionIdChanged();
    void existsChanged();
    void ended();

private:
    void update();

    QString m_sessionId;
    bool m_exists = true;
    bool m_complete = false;
    SendService *m_send = nullptr;
    ServerService *m_server = nullptr;
};

} // namespace parcelo
